/*
 * Translates Qt key events into Windows virtual-key codes, shift states and single Windows-1252
 * characters, and back. VirtualKeyOf tries, in order: keypad keys, digits and letters, function
 * keys, shifted digit symbols, then KeyTable. QtKeyOf walks the same groups for a code and adds
 * KeypadModifier for keypad codes. Both use KeypadKey, so the keypad mapping lives in one place.
 * KeyCharOf and TypesUnfittingChar read the event's text through the qtext conversions.
 */
#include "platform/vcl/qt/qkeys.h"

#include "platform/vcl/qt/qtext.h"

namespace {

// One Qt key and its virtual-key code; several Qt keys can share a code, as an unshifted key and
// its shifted symbol do.
struct KeyPair {
    int Qt;
    Word Vk;
};

// Keys whose code is not their character.
constexpr KeyPair KeyTable[] = {
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Clear, VK_CLEAR},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Print, VK_SNAPSHOT},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Help, VK_HELP},
        {Qt::Key_Meta, VK_LWIN},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_Semicolon, VK_OEM_1},
        {Qt::Key_Colon, VK_OEM_1},
        {Qt::Key_Equal, VK_OEM_PLUS},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Less, VK_OEM_COMMA},
        {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Underscore, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Greater, VK_OEM_PERIOD},
        {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_Question, VK_OEM_2},
        {Qt::Key_QuoteLeft, VK_OEM_3},
        {Qt::Key_AsciiTilde, VK_OEM_3},
        {Qt::Key_BracketLeft, VK_OEM_4},
        {Qt::Key_BraceLeft, VK_OEM_4},
        {Qt::Key_Backslash, VK_OEM_5},
        {Qt::Key_Bar, VK_OEM_5},
        {Qt::Key_BracketRight, VK_OEM_6},
        {Qt::Key_BraceRight, VK_OEM_6},
        {Qt::Key_Apostrophe, VK_OEM_7},
        {Qt::Key_QuoteDbl, VK_OEM_7},
        {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Asterisk, '8'},
};

// The keypad's own codes; Qt marks keypad keys with KeypadModifier.
Word KeypadKey(int key)
{
    // Keypad digits map by offset: Key_7 gives VK_NUMPAD0 + 7. A key with no keypad code gives 0,
    // so the caller carries on with its other checks.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<Word>(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
    }
}

}  // namespace

Word VirtualKeyOf(const QKeyEvent& Event)
{
    const int key = Event.key();
    // Keypad codes are tried only with KeypadModifier; a keypad key that KeypadKey does not know
    // continues as an ordinary key.
    if (Event.modifiers() & Qt::KeypadModifier) {
        if (Word vk = KeypadKey(key))
            return vk;
    }
    // Qt's letter codes are the uppercase ones whatever the Shift state, so 'a' and 'A' both give
    // 'A'.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return static_cast<Word>(key);  // Qt's codes are the ASCII ones here
    }
    // F5 is Key_F1 + 4 and gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
    // Shifted digits arrive as their symbols: the code is the digit's key.
    static constexpr char ShiftedDigits[] = ")!@#$%^&*(";
    // Example: '*' stands at index 8 and gives '8'. This loop runs before KeyTable, so a symbol
    // listed in both gets the digit's code.
    for (int i = 0; i < 10; ++i) {
        if (key == ShiftedDigits[i])
            return static_cast<Word>('0' + i);
    }
    // When several entries share a Qt key, the first match wins.
    for (const KeyPair& pair : KeyTable) {
        if (pair.Qt == key)
            return pair.Vk;
    }
    return 0;
}

QKeyCombination QtKeyOf(Word Key)
{
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return QKeyCombination(static_cast<Qt::Key>(Key));
    // The upper bound is exclusive, covering VK_F1 to VK_F1 + 23, which is F1 to F24.
    if (Key >= VK_F1 && Key < VK_F1 + 24)
        return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (Key - VK_F1)));
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) {
        return QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + (Key - VK_NUMPAD0)));
    }
    // Comma and Enter are left out, so VK_DECIMAL maps back to keypad Period, and VK_RETURN falls
    // through to KeyTable and comes back as Key_Return.
    for (int key : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash}) {
        if (KeypadKey(key) == Key)
            return QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(key));
    }
    // The first of the table's keys for a code is the plain one (Tab, not Backtab).
    for (const KeyPair& pair : KeyTable) {
        if (pair.Vk == Key)
            return QKeyCombination(static_cast<Qt::Key>(pair.Qt));
    }
    return QKeyCombination(Qt::Key_unknown);
}

// Only Shift, Alt, Ctrl and three mouse buttons are read; other modifiers such as Meta add
// nothing.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState shift;
    if (Modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (Modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    if (Modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (Buttons & Qt::LeftButton)
        shift.Include(ssLeft);
    if (Buttons & Qt::RightButton)
        shift.Include(ssRight);
    if (Buttons & Qt::MiddleButton)
        shift.Include(ssMiddle);
    return shift;
}

char KeyCharOf(const QKeyEvent& Event)
{
    // These keys give fixed characters whatever text the event carries, and Delete gives none.
    switch (Event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyChar::Enter;
    case Qt::Key_Escape: return KeyChar::Escape;
    case Qt::Key_Backspace: return KeyChar::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyChar::Tab;
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const QString text = Event.text();
    // No text, or the DEL character, means the key types nothing.
    if (text.isEmpty() || text.at(0).unicode() == 0x7F)
        return 0;
    // Alt combinations type no character.
    if (Event.modifiers() & Qt::AltModifier)
        return 0;
    // Ctrl with a letter types its control character (Ctrl+V is 22), whatever text the
    // keyboard layout gave the event.
    if ((Event.modifiers() & Qt::ControlModifier) && Event.key() >= Qt::Key_A && Event.key() <= Qt::Key_Z) {
        return static_cast<char>(Event.key() - Qt::Key_A + 1);
    }
    // Only the first character is taken, converted to Windows-1252; if the conversion is empty the
    // result is 0.
    const String bytes = FromQString(text.left(1));
    return bytes.empty() ? 0 : bytes[0];
}

bool TypesUnfittingChar(const QKeyEvent& Event)
{
    // Ctrl and Alt combinations are excluded because KeyCharOf gives a control character or 0 for
    // them, never their text.
    return !(Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !FitsString(Event.text());
}

// The one byte goes through the Windows-1252 conversion, so bytes above 0x7F become their
// Windows-1252 characters in the QString.
QString KeyTextOf(char Key) { return ToQString(String(1, Key)); }
