// The program's own texts that the game shows.
#pragma once

#include "runtime/text.h"

// The win question, in code page 1251 (78 bytes), three lines joined by a single CR:
//   "            Поздравляем!"        (congratulations)
//   "          Вы выиграли ! ! !"     (you have won)
//   "      Желаете продолжить?"       (do you want to go on?)
inline const String WinText =
    "            \xCF\xEE\xE7\xE4\xF0\xE0\xE2\xEB\xFF\xE5\xEC!\r"
    "          \xC2\xFB \xE2\xFB\xE8\xE3\xF0\xE0\xEB\xE8 ! ! !\r"
    "      \xC6\xE5\xEB\xE0\xE5\xF2\xE5 \xEF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC?";
