/* Types a text into the console's input buffer, as a user at the keyboard
 * would: each character a key press and release, "|" standing for Enter.
 * The program read next from the console (in its input code page) gets
 * the keys in order.  Exit status 0 when every key went in. */
#include <cwchar>
#include <vector>

#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    std::vector<INPUT_RECORD> keys;
    for (const wchar_t *c = argv[1]; *c != L'\0'; c++) {
        wchar_t typed = *c == L'|' ? L'\r' : *c;
        for (int down = 1; down >= 0; down--) {
            INPUT_RECORD key = {};
            key.EventType = KEY_EVENT;
            key.Event.KeyEvent.bKeyDown = down;
            key.Event.KeyEvent.wRepeatCount = 1;
            key.Event.KeyEvent.wVirtualKeyCode = typed == L'\r' ? VK_RETURN : 0;
            key.Event.KeyEvent.uChar.UnicodeChar = typed;
            keys.push_back(key);
        }
    }
    DWORD written = 0;
    return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys.data(), (DWORD)keys.size(),
                              &written) &&
                   written == keys.size()
               ? 0
               : 1;
}
