// Readers of typed text show their errors as messages; a fuzz run keeps
// them out of its output.
#pragma once

#include <string>

#include "platform/core/MessageSink.h"

namespace FuzzCheck {

class QuietMessages : public Platform::MessageSink {
public:
  QuietMessages() : m_previous(Platform::SetMessageSink(this)) {}
  ~QuietMessages() override { Platform::SetMessageSink(m_previous); }
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;
  int Show(const std::string&, const std::string&, unsigned) override { return Platform::IDOK; }

private:
  Platform::MessageSink* m_previous;
};

} // namespace FuzzCheck
