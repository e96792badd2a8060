/*
 * Sends messages to the user through two shared dialog forms. The message form shows and gathers
 * text, and the confirmation form asks Yes/No. showDialogMessage stores each text before it checks
 * whether anything can be shown. fatalOutOfMemory shows its text modally. It then closes the main
 * window, or, before that window is up, sets a flag that the start-up reads.
 */
#include "shell/config/messages.h"

#include <QMessageBox>

#include "platform/text_codec.h"
#include "shell/window/main_window.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/window/untSchema.h"

uint8_t gMessageShown = 0;

namespace {
std::string gLastMessage;
bool gProgramEndRequested = false;
constexpr const char* kOutOfMemory = "Er is te weinig geheugen (malloc). Het programma zal afgesloten worden !";
constexpr int kJa = 6;
}  // namespace

int showDialogMessage(const std::string& text, int mode) {
    gLastMessage = text;
    // Nothing is shown before the main window is visible or while either form is missing. A mode-2
    // question then counts as "no", because it returns 0.
    if (!mainWindowVisible() || !frmBoodschap || !frmBevestig) return 0;
    switch (mode) {
        case 0:
        case 1:
            frmBoodschap->setTekst(text);
            frmBoodschap->showMessage();
            return 1;
        case 2:
            frmBevestig->setTekst(text.empty() ? std::string("Bent u zeker ?") : text);
            // The form's exec result kJa (6) is the only answer that counts as yes.
            return frmBevestig->exec() == kJa ? 1 : 0;
        case 3: frmBoodschap->setTekst(text); return 0;
        case 4: frmBoodschap->setTekst(frmBoodschap->tekst() + text); return 0;
        case 5:
            frmBoodschap->setTekst(frmBoodschap->tekst() + text);
            frmBoodschap->showMessage();
            return 0;
        default: return 0;
    }
}

void keepMessageInFront() {
    if (frmBoodschap && frmBoodschap->isVisible()) frmBoodschap->raise();
}

void fatalOutOfMemory() {
    gLastMessage = kOutOfMemory;
    if (frmBoodschap) {
        frmBoodschap->setTekst(kOutOfMemory);
        frmBoodschap->exec();
    } else {
        // Without the message form, a plain Qt box shows the same text, converted from Windows
        // text.
        QMessageBox::critical(nullptr, "Boodschap", vestrel::fromCp1252(kOutOfMemory));
    }
    // Once the main window is visible, closing it ends the program. Before that, only the flag can
    // stop the start-up.
    if (mainWindowVisible())
        frmSchema->close();
    else
        gProgramEndRequested = true;
}

const std::string& lastDialogMessage() { return gLastMessage; }

bool programEndRequested() { return gProgramEndRequested; }
