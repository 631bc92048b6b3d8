#pragma once
// A user's steps through windows that open one inside the other (a menu, a
// modal dialog, a file dialog, a popup): each step waits until what it needs
// is on the screen, then acts with real input events. The steps run from a
// timer, so they go on inside the modal loops the program starts.

#include "support/FileDialogInput.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace test {

class UserScript {
public:
    UserScript()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    ~UserScript() { m_timer.stop(); }

    // A step: once `ready` holds, `act` runs.
    UserScript& then(std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({std::move(ready), std::move(act)});
        m_timer.start();
        return *this;
    }
    // The file dialog that opens next gets the path typed into its name
    // field and its accept button clicked; a dialog that stays open (a
    // folder is entered, not chosen; a missing file is not taken) is then
    // left with Cancel, as a user gives up.
    UserScript& chooseInFileDialog(const QString& path)
    {
        // The accept button is clicked once the dialog has enabled it (it
        // lists its folder in the background first).
        const auto acceptButton = [](QFileDialog* d) {
            QPushButton* accept = FileDialogButton(d, QDialogButtonBox::Open);
            return accept ? accept : FileDialogButton(d, QDialogButtonBox::Save);
        };
        then([] { return FileDialog() != nullptr; },
             [this, path] {
                 QFileDialog* d = FileDialog();
                 m_dialog = d;
                 if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                     edit->setText(path);
                 m_clock.start();
             });
        then(
            [this, acceptButton] {
                QFileDialog* d = FileDialog();
                QPushButton* accept = d && d == m_dialog ? acceptButton(d) : nullptr;
                return !accept || accept->isEnabled() || m_clock.elapsed() > 5000;
            },
            [this, acceptButton] {
                QFileDialog* d = FileDialog();
                if (QPushButton* accept = d && d == m_dialog ? acceptButton(d) : nullptr; accept && accept->isEnabled())
                    ClickButton(accept);
                m_clock.start();
            });
        then(
            [this] {
                QFileDialog* d = FileDialog();
                return d != m_dialog || m_clock.elapsed() > 400;
            },
            [this] {
                QFileDialog* d = FileDialog();
                if (d && d == m_dialog) {
                    m_dialogStayed = true;
                    if (QPushButton* cancel = FileDialogButton(d, QDialogButtonBox::Cancel))
                        ClickButton(cancel);
                    else
                        d->reject();
                }
                m_dialog = nullptr;
            });
        return *this;
    }
    // The popup menu that opens next: its item with the text (accelerator
    // marks ignored) clicked with the mouse.
    UserScript& chooseInPopup(const QString& text)
    {
        then([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
             [text] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 for (QAction* a : menu->actions())
                     if (PlainMenuTitle(a->text()) == text) {
                         QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                         return;
                     }
                 menu->close();
             });
        return *this;
    }

    bool done() const { return m_steps.empty() && !m_pending; }
    // Whether a file dialog was left with Cancel because it took nothing.
    bool dialogStayed() const { return m_dialogStayed; }

    static QFileDialog* FileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void tick()
    {
        if (m_steps.empty()) {
            m_timer.stop();
            return;
        }
        // The next step waits until the last one has begun.
        if (m_pending || !m_steps.front().ready())
            return;
        Step step = std::move(m_steps.front());
        m_steps.erase(m_steps.begin());
        // A step may start a modal loop of its own (a click that opens a
        // dialog): it runs on its own, and the next steps run from inside
        // that loop.
        m_pending = true;
        QTimer::singleShot(0, [this, act = std::move(step.act)] {
            m_pending = false;
            act();
        });
    }

    QTimer m_timer;
    std::vector<Step> m_steps;
    QFileDialog* m_dialog = nullptr;
    QElapsedTimer m_clock;
    bool m_dialogStayed = false;
    bool m_pending = false;
};

} // namespace test
