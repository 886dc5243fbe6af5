// Picture files under fuzzed bytes, through the loader the game uses for
// pictures from outside (the writable folder) and the image reader.
//
// Rules checked: a picture that loads is within the size limits and is the
// size its header declares; one the header check refuses never loads.
#include <string>

#include "FuzzSupport.h"
#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineForRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Engine& e = fuzz::engineForRun();
    const std::string path = fuzz::scratchDir() + "picture";
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

    engine::PictureHeader header;
    std::string why;
    const bool fits = engine::checkPictureHeaderBytes(data, size, size, header, why);
    engine::Texture* t = engine::Texture::createWithFile(path);
    if (t && !fits) fuzz::fuzzFail("a picture the header check refuses loaded", data, size);
    if (t && (t->getPixelsWide() != header.width || t->getPixelsHigh() != header.height))
        fuzz::fuzzFail("a picture loaded at another size than its header declares", data, size);
    engine::Image image;
    if (engine::loadImage(path, image) && (!fits || image.width > engine::kMaxPictureEdge ||
                                           image.height > engine::kMaxPictureEdge))
        fuzz::fuzzFail("the image reader took a picture past the limits", data, size);
    e.tick();  // drains the texture
    return 0;
}
