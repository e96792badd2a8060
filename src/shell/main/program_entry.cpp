/*
 * Builds the program's forms, runs the Qt event loop and tears the forms down again. WinMain sets
 * a default canvas size and makes an application object unless one exists already. It installs
 * Qt's Dutch texts where they are available, then calls createForms, which builds the main window
 * first and every other form after it, each into its global pointer. The event loop runs only when
 * no end of the program was asked for while the forms were built. Any exception from building or
 * running is shown, and destroyForms then deletes the forms in the exact reverse order, main
 * window last, leaving each pointer null.
 */
#include "shell/main/program_entry.h"

#include "layout/frame/render.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

#include "layout/draw/diagram_area.h"
#include "layout/model/layout_model.h"
#include "layout/frame/render.h"
#include "layout/dialogs/untDraaischijf.h"
#include "layout/dialogs/untEerstePunt.h"
#include "layout/dialogs/untIngang.h"
#include "layout/dialogs/untSein.h"
#include "layout/dialogs/untSektie.h"
#include "layout/dialogs/untSpoor.h"
#include "layout/dialogs/untUitgang.h"
#include "layout/dialogs/untWissel.h"
#include "link/dialogs/untComVrij.h"
#include "link/dialogs/untProg.h"
#include "operation/dialogs/untCurve.h"
#include "operation/dialogs/untFunctieDec.h"
#include "operation/dialogs/untLok.h"
#include "operation/dialogs/untLoks.h"
#include "operation/dialogs/untTijd.h"
#include "operation/dialogs/untTraject.h"
#include "operation/dialogs/untTrein.h"
#include "operation/dialogs/untWagons.h"
#include "shell/main/application.h"
#include "shell/config/messages.h"
#include "shell/dialogs/untAfdrukken.h"
#include "shell/dialogs/untBestandNieuw.h"
#include "shell/dialogs/untBestandOpenen.h"
#include "shell/dialogs/untBestandOpslaan.h"
#include "shell/dialogs/untBevestig.h"
#include "shell/dialogs/untBoodschap.h"
#include "shell/dialogs/untDemo.h"
#include "shell/dialogs/untInfo.h"
#include "shell/dialogs/untInstellingen.h"
#include "shell/window/untSchema.h"
#include "steps/dialogs/untStappen.h"

namespace {

// The new form is written into the caller's global pointer, which is how the rest of the program
// reaches it.
template <class T>
void createForm(T*& form) {
    form = new T();
}

// Deleting a null pointer does nothing, so a pointer that is null already passes through. Setting
// it to null afterwards keeps checks such as `if (frmSchema)` from reaching a deleted form.
template <class T>
void destroyForm(T*& form) {
    delete form;
    form = nullptr;
}

}  // namespace

void createForms() {
    // The main window sets frmSchema itself before it builds, as other units reach it then.
    try {
        // The result is not kept here, because the constructor stores itself in frmSchema. If the
        // constructor throws, the pointer is cleared so that destroyForms does not delete a window
        // that was never finished, and the error goes on to WinMain's handlers.
        new TfrmSchema();
    } catch (...) {
        frmSchema = nullptr;
        throw;
    }
    createForm(frmBestandOpenen);
    createForm(frmBestandOpslaan);
    createForm(frmBestandNieuw);
    createForm(frmBoodschap);
    createForm(frmBevestig);
    createForm(frmAfdrukken);
    createForm(frmSektie);
    createForm(frmWissel);
    createForm(frmSein);
    createForm(frmLok);
    createForm(frmTrein);
    createForm(frmTraject);
    createForm(frmEerstePunt);
    createForm(frmTijd);
    createForm(frmInstellingen);
    createForm(frmUitgang);
    createForm(frmProg);
    createForm(frmDemo);
    createForm(frmInfo);
    createForm(frmStappen);
    createForm(frmWagons);
    createForm(frmIngang);
    createForm(frmComVrij);
    createForm(frmCurve);
    createForm(frmLoks);
    createForm(frmFunctieDec);
    createForm(frmSpoor);
    createForm(frmDraaischijf);
    // The layout was loaded while the main window was built, before the settings dialog whose lists
    // name the scale and zoom existed: fill in those read-outs now.
    updateTitleBar();
}

// The order is the reverse of createForms. The main window comes last, since every other form was
// built after it.
void destroyForms() {
    destroyForm(frmDraaischijf);
    destroyForm(frmSpoor);
    destroyForm(frmFunctieDec);
    destroyForm(frmLoks);
    destroyForm(frmCurve);
    destroyForm(frmComVrij);
    destroyForm(frmIngang);
    destroyForm(frmWagons);
    destroyForm(frmStappen);
    destroyForm(frmInfo);
    destroyForm(frmDemo);
    destroyForm(frmProg);
    destroyForm(frmUitgang);
    destroyForm(frmInstellingen);
    destroyForm(frmTijd);
    destroyForm(frmEerstePunt);
    destroyForm(frmTraject);
    destroyForm(frmTrein);
    destroyForm(frmLok);
    destroyForm(frmSein);
    destroyForm(frmWissel);
    destroyForm(frmSektie);
    destroyForm(frmAfdrukken);
    destroyForm(frmBevestig);
    destroyForm(frmBoodschap);
    destroyForm(frmBestandNieuw);
    destroyForm(frmBestandOpslaan);
    destroyForm(frmBestandOpenen);
    destroyForm(frmSchema);
}

int WinMain(int argc, char** argv) {
    // The centre is half the size: 640 by 480 gives 320, 240.
    gCanvasSize = {640, 480};
    gCanvasCentre = {320, 240};
    std::unique_ptr<TApplication> app;
    // An application made elsewhere is reused. Only one made here is owned by the unique_ptr, and
    // it is destroyed on return, after destroyForms.
    if (!QApplication::instance()) app = std::make_unique<TApplication>(argc, argv);
    // Qt's own dialogs (the file dialog, its buttons) speak Dutch like the program, where the system
    // has Qt's Dutch translations; without them they stay English.
    QTranslator qtTexts;
    // qtTexts lives until WinMain returns, so the installed translator stays valid for the whole
    // event loop.
    if (qtTexts.load(QLocale(QLocale::Dutch, QLocale::Netherlands), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    try {
        createForms();
        // createForms can ask for the end of the program; then the main window is never shown and
        // the forms are destroyed at once.
        if (!programEndRequested()) {
            frmSchema->show();
            QApplication::exec();
        }
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
    // Runs after a normal end and after a handled exception alike.
    destroyForms();
    return 0;
}
