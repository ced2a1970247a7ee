#pragma once
// Shared pieces of the Quillmark tests: a log of the test's own for the helpers that report
// misuse through the log, and (from tests/support) an engine on an empty level for those that
// work on scene objects.
#include <gtest/gtest.h>

#include <string>

#include "platform/services/log.hpp"
#include "tests/support/engine_driver.hpp"
#include "tests/support/log_lines.hpp"

namespace gb::utiltest {

// The log is captured and is the process log for the length of the test.
class LogCaptureTest : public ::testing::Test {
protected:
    LogCaptureTest() { log.SetCapture(true); }
    int Errors() const { return testing::CountErrors(log); }
    bool LastErrorMentions(const std::string& text) const { return testing::LastErrorMentions(log, text); }

    Log log;
    LogScope scope{log};
};

using testing::EmptyEngineTest;

}  // namespace gb::utiltest
