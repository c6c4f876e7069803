#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

// Base of the test classes that drive irmeter's main window offscreen
// through a virtual meter cable: a scratch working directory (where the
// window reads options.ini), a log answering its message boxes, the window,
// its meter, spies on the meter's live and stored readings, and the cable
// the test plugs in. Everything runs on the GUI thread. The test calls
// setUpCase() from init(), openWindow() where its case needs the window and
// tearDownCase() from cleanup().

#include "dialoghooks.h"
#include "journal.h"
#include "messagelog.h"
#include "mydmm.h"
#include "scratchdirectory.h"
#include "templatewindow.h"
#include "virtualhidbus.h"
#include "virtualmetercable.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTimer>
#include <QtTest>

#include <memory>

class WindowFixture : public QObject
{
protected:
    // Enters a new scratch directory and answers every message box with Ok.
    void setUpCase()
    {
        m_dir = std::make_unique<ScratchDirectory>();
        m_messages = std::make_unique<MessageLog>(); // before a failed check returns
        QVERIFY(m_dir->isValid());
    }

    // Shows a new main window. With `journal` the window's journal is
    // started first. The spies are connected after the window's own
    // connections, so a reading they count has been handled by the window.
    void openWindow(const Journal::Options *journal = nullptr)
    {
        m_window = new TemplateWindow(nullptr, Qt::WindowFlags());
        m_window->show();
        if (journal)
            QVERIFY(m_window->startJournal(*journal));
        m_dmm = m_window->findChild<MyDMM *>();
        QVERIFY(m_dmm);
        m_liveSpy = new QSignalSpy(m_dmm, &MyDMM::updateLiveData);
        m_storedSpy = new QSignalSpy(m_dmm, &MyDMM::updateStoreData);
    }

    // Closes the window; the cable stays plugged in.
    void closeWindow()
    {
        delete m_liveSpy;
        m_liveSpy = nullptr;
        delete m_storedSpy;
        m_storedSpy = nullptr;
        delete m_window;
        m_window = nullptr;
        m_dmm = nullptr;
    }

    // Closes the window, then unplugs the cable and every other virtual
    // device, so that the next case starts on an empty bus; gives the
    // dialogs back and leaves and removes the scratch directory.
    void tearDownCase()
    {
        closeWindow();
        m_cable.reset();
        VirtualHidBus::instance().detachAll();
        m_messages.reset();
        DialogHooks::resetAll();
        m_dir.reset();
    }

    // The modal dialog that opens within `waitMs`, or null. A dialog left
    // open by a failed check is closed later, so the test never hangs.
    static QWidget *waitForModal(int waitMs = 10000)
    {
        QTimer::singleShot(3 * waitMs, qApp, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        QElapsedTimer waited;
        waited.start();
        while (!QApplication::activeModalWidget() && waited.elapsed() < waitMs)
            QTest::qWait(10);
        return QApplication::activeModalWidget();
    }

    // The window's child `name`; aborts when there is none, since every
    // step after would fail on it.
    template <typename T> T *child(const char *name) const
    {
        T *c = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    std::unique_ptr<ScratchDirectory> m_dir;
    std::unique_ptr<MessageLog> m_messages;
    TemplateWindow *m_window = nullptr;
    MyDMM *m_dmm = nullptr;
    std::shared_ptr<VirtualMeterCable> m_cable;
    QSignalSpy *m_liveSpy = nullptr;
    QSignalSpy *m_storedSpy = nullptr;
};

#endif // WINDOWFIXTURE_H
