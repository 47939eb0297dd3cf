// Window tests run inside one application object (a CWinApp), started
// before the first test and ended after the last, under a real or virtual
// display. A window-test executable links gui_test_support.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>

#include "platform/core/MessageSink.h"

class wxApp;
class wxTopLevelWindow;
class wxWindow;

namespace GuiTest {

// The application object the window tests run in: a plain CWinApp, unless
// a test executable defines its own MakeTestApp.
wxApp* MakeTestApp();

// Runs the event loop until `done` answers true or the time is up;
// answers done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Lets the events waiting now run.
void Pump();
// What a user's click sends: a button's command, or a check box toggled
// with its new state.
void Click(wxWindow* control);

// A pixel of the icon of `size` x `size` that `window` carries, as
// "#RRGGBB", or "none" where it is transparent; "missing" when the window
// has no icon of that size.
std::string IconPixel(const wxTopLevelWindow& window, int size, int x, int y);

// Answers every modal dialog instead of showing it, for as long as it
// lives: `answer` sees the dialog and gives the id it ends with
// (wxID_NONE shows the dialog for real).
class ModalAnswer : public wxModalDialogHook {
public:
  explicit ModalAnswer(std::function<int(wxDialog*)> answer) : m_answer(std::move(answer)) { Register(); }
  ~ModalAnswer() override { Unregister(); }
  int calls = 0;

protected:
  int Enter(wxDialog* dialog) override
  {
    ++calls;
    return m_answer(dialog);
  }

private:
  std::function<int(wxDialog*)> m_answer;
};

// Records the messages shown while it lives instead of showing them, and
// answers them with `answer`.
struct RecordedMessages : Platform::MessageSink {
  RecordedMessages() { previous = Platform::SetMessageSink(this); }
  ~RecordedMessages() override { Platform::SetMessageSink(previous); }
  int Show(const std::string& text, const std::string&, unsigned) override
  {
    texts.push_back(text);
    return answer;
  }
  int answer = Platform::IDOK;
  Platform::MessageSink* previous = nullptr;
  std::vector<std::string> texts;
};

} // namespace GuiTest
