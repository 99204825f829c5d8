#pragma once

#include <QString>

namespace cli {

// A stream the command line tells on: standard output, standard error or the
// report's file, written straight to the system, without a buffer of its own.
// Text goes to a console as the letters it holds, elsewhere as UTF-8
// (platform::writeText).
// A stream whose reader has gone (a pipe that `head` closed) asks the batch to
// stop, as Ctrl-C does; one the system refuses to write keeps the system's
// reason. Either way nothing more is written to it.
class Output
{
public:
    Output() = default;
    explicit Output(int descriptor)
        : mDescriptor(descriptor)
    {
    }
    static Output standardOutput();
    static Output standardError();

    bool isOpen() const { return mDescriptor >= 0; }
    // Whether all the text was written.
    bool write(QStringView text);

    // The reader has gone: a stop, not a failure.
    bool closed() const { return mState == State::Closed; }
    bool failed() const { return mState == State::Failed; }
    const QString &errorString() const { return mReason; }

private:
    enum class State { Open, Closed, Failed };
    int mDescriptor = -1;
    State mState = State::Open;
    QString mReason;
};

} // namespace cli
