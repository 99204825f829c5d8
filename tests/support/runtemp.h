#pragma once

#include <QTemporaryDir>

// Each test program runs with a temporary folder of its own below the system's
// (TMPDIR, and TMP and TEMP for Windows), which the programs it starts inherit.
// The run must leave it empty: what a test, or a program it started, left there
// is named on standard error and fails the run; the folder goes in any case.
// Made before the application object, which takes its runtime folder from it
// when the environment names none.
class RunTemporaryFolder
{
public:
    RunTemporaryFolder();

    // The run's exit status: `status`, or a failure when anything was left.
    int verdict(int status) const;

private:
    QTemporaryDir mFolder;
};
