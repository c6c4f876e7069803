#ifndef BENCHRUNNER_H
#define BENCHRUNNER_H

#include <benchmark/benchmark.h>

// Runs the benchmarks named on the command line (all of them by default) once
// the program has set up its application object. Returns the exit status:
// 1 when the command line holds an argument Google Benchmark does not know.
inline int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif // BENCHRUNNER_H
