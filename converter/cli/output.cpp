/*
 * Writes text straight to a descriptor and keeps how the first unsuccessful write ended, so later
 * calls on the same object return false without reaching the system.
 */
#include "converter/cli/output.h"

#include "common/platform/platform.h"
#include "converter/cli/stopsignals.h"

namespace cli {

Output Output::standardOutput()
{
    return Output(platform::standardOutput());
}

Output Output::standardError()
{
    return Output(platform::standardError());
}

bool Output::write(QStringView text)
{
    if (mDescriptor < 0 || mState != State::Open)
        return false;
    switch (platform::writeText(mDescriptor, text, mReason)) {
    case platform::Written::All:
        return true;
    case platform::Written::Closed:
        // Both endings return false; closed() and failed() tell them apart.
        mState = State::Closed;
        stopForClosedOutput();
        return false;
    case platform::Written::Failed:
        mState = State::Failed;
        return false;
    }
    return false;
}

} // namespace cli
