#pragma once
// The three kinds of key wait shared by every screen, the keyboard flush, and the error
// handler that writes its message on row 25 and keeps the screen.
#include <functional>
#include <string_view>

#include "smoketest/state.h"

namespace smoketest {

// Each wait sets lastKey empty, then polls once per timer tick until a key comes and leaves it
// in lastKey. `waitingFor` names the screen in the message of a run whose input has ended.

// The title screen: the smoke rises; ESC is a key like any other.
void plainWait(WhySmoke& program, std::string_view waitingFor);
// Instructions, questionnaire and result screens: the smoke rises; ESC ends the program.
void escapableWait(WhySmoke& program, std::string_view waitingFor);
// The yes/no questions after a tune: no smoke, `beforePoll` (if any) runs before each poll;
// ESC ends the program.
void stillWait(WhySmoke& program, std::string_view waitingFor,
               const std::function<void()>& beforePoll = {});

// Throws away every key typed ahead.
void keyboardFlush(WhySmoke& program);

// The program's error handler: the message of a known error on row 25 until a key is pressed,
// the row blanked, the failed operation repeated (ESC there ends the program); any other error
// ends the program.
void activateErrorHandler(WhySmoke& program);

// Whether the key is one of the letters, in either case.
bool isKey(const std::string& key, char upperCaseLetter);

}  // namespace smoketest
