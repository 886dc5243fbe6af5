#pragma once
// Shared by the render, timeline, particle and widget tests: an engine context
// with the shipped assets on the search paths, a scratch folder on the search
// paths for files a test writes, and the log lines written meanwhile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace enginetest {

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "clinic-test-XXXXXX").string();
        dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::setLogSink([this](const engine::LogRecord& r) { logs.push_back(r.line); }, true);
        engine::FileUtils* fu = engine::FileUtils::getInstance();
        fu->addSearchPath(dir_);
        for (const char* p : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"}) fu->addSearchPath(p);
        fu->setWritablePath(dir_ + "/writable");
    }
    ~SceneFixture() override {
        engine::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    /// Writes `text` as `name` into the scratch folder; returns the full path.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    /// Log lines that contain every one of `parts`.
    size_t logsWith(std::initializer_list<std::string> parts) const {
        size_t n = 0;
        for (auto& l : logs) {
            bool all = true;
            for (auto& p : parts) all = all && l.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }
    /// Runs a fresh scene and returns it.
    engine::Scene* runScene() {
        engine::Scene* s = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(s);
        return s;
    }
    void tick(float dt = 1.0f / 30, int times = 1) {
        for (int i = 0; i < times; ++i) engine::Director::getInstance()->tick(dt);
    }
    const std::string& dir() const { return dir_; }

    engine::Context context;
    std::vector<std::string> logs;

private:
    std::string dir_;
};

/// A renderer that records what it is asked to draw.
struct RecordingRenderer : engine::Renderer {
    struct Call {
        engine::Texture* texture;
        engine::Rect src;
        engine::Size size;
        engine::Affine world;
        engine::Color4B color;
    };
    std::vector<Call> calls;
    int frames = 0;
    void beginFrame() override {
        calls.clear();
        ++frames;
    }
    void drawTexture(engine::Texture* t, const engine::Rect& src, const engine::Size& size, const engine::Affine& w,
                     engine::Color3B c, uint8_t a, bool, bool) override {
        calls.push_back({t, src, size, w, {c.r, c.g, c.b, a}});
    }
    void fillQuad(const engine::Size& size, const engine::Affine& w, engine::Color4B c) override {
        calls.push_back({nullptr, {}, size, w, c});
    }
};

}  // namespace enginetest
