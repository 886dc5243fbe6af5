// The benchmarks' main: benchmarks that need the game's tables are
// registered here, after static initialisation.
#include <benchmark/benchmark.h>

// In SceneBuildBench.cpp, linked when the host has the game.
void registerSceneBuilds() __attribute__((weak));
void endSceneBuilds() __attribute__((weak));

int main(int argc, char** argv) {
    if (registerSceneBuilds) registerSceneBuilds();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (endSceneBuilds) endSceneBuilds();
    benchmark::Shutdown();
    return 0;
}
