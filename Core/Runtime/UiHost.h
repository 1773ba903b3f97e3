#pragma once
// CUiHost: the one way system code reaches the user (message boxes, prompts, colour and
// font choice, wait cursor, status text, repaint). Programs install a toolkit implementation;
// without one a headless default answers, and tests install a scripted host.

#include <string>
#include <vector>

#include "Core/Runtime/FontDesc.h"
#include "Core/Text/Compat.h"

class CTxt;

// Message-box styles (buttons, icons, default button) and results.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Kinds of prompt fields.
enum {
    PROMPT_EDIT = 0,      // plain edit field
    PROMPT_LIST = 1,      // drop-down list of `items`; the first is selected
    PROMPT_UPPER = 2,     // edit field that turns input to capitals
    PROMPT_LOWER = 3,     // edit field that turns input to small letters
    PROMPT_PASSWORD = 4,  // edit field that hides input
    PROMPT_NUMBER = 5,    // edit field that accepts digits only
};

// One field of a prompt. value holds the initial text and receives the answer (for a list,
// the chosen item).
struct CPromptField {
    std::string label;
    int width = 0;  // in characters
    int kind = PROMPT_EDIT;
    std::string value;
    std::vector<std::string> items;  // PROMPT_LIST only
};

// A prompt with any number of fields, shown top to bottom in order.
struct CPromptRequest {
    std::string title;
    std::vector<CPromptField> fields;
    std::string confirmText = "&SAVE";  // the confirm button
    int confirmWidth = 30;              // its width in dialog units
    int x = 0, y = 0, cx = 0, cy = 0;   // position and size; 0 = the host's choice
    int atView = 0;  // place it at the main view's top-left corner, 4 pixels down
};

class CUiHost {
  public:
    virtual ~CUiHost() = default;

    // Shows text with the buttons and icon of type; returns the ID of the button chosen.
    // Headless: logs "title: text" (category "UiHost", level 1), writes it to standard error
    // and returns the default button.
    virtual int MessageBox(const char* text, const char* title, unsigned type);
    // One-line input; value holds the initial text and receives the answer. IDOK or IDCANCEL.
    // Headless: IDCANCEL, value unchanged.
    virtual int Prompt(const char* title, const char* label, CTxt& value);
    // Prompt with several fields: IDOK (answers in the fields' values), IDCANCEL (values
    // unchanged) or the id (1001-1999) of another button that ended it. Default: asks for
    // each field in turn through Prompt (a list offers its first item); a cancel cancels all.
    virtual int PromptFields(CPromptRequest& request);
    // Colour chooser; 1 when rgb was changed by the user, else 0 (headless: 0).
    virtual int ChooseColor(COLORREF& rgb);
    // Font chooser starting from font; 1 when the user chose one (font holds it), else 0
    // (headless: 0, font unchanged).
    virtual int ChooseFont(CFontDesc& font);
    // Headless: the last three do nothing.
    virtual void SetWaitCursor(int on);
    virtual void SetStatusText(const char* text);
    virtual void Invalidate();

    // The button a style selects by default (MB_DEFBUTTONn over the style's buttons).
    static int DefaultButton(unsigned type);
};

// The installed host (the headless default when none is installed).
CUiHost& GetUiHost();
// Installs host (not owned); null restores the headless default.
void SetUiHost(CUiHost* host);

// The title of the running program, used for message boxes ("Chronotally" by default).
const char* GetProgramTitle();
void SetProgramTitle(const char* title);
