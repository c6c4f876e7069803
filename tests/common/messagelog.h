#ifndef MESSAGELOG_H
#define MESSAGELOG_H

// Answers every message box of the window in place of a user and keeps what
// was said, in order. Installed as the message hook while the object lives;
// everything runs on the GUI thread.

#include "dialoghooks.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class MessageLog
{
public:
    struct Message
    {
        QMessageBox::Icon icon;
        QString text;
    };

    MessageLog()
    {
        DialogHooks::setMessageHook([this](QMessageBox::Icon icon, QWidget *, const QString &,
                                           const QString &text, QMessageBox::StandardButtons) {
            m_messages.append({icon, text});
            return m_answer;
        });
    }
    ~MessageLog() { DialogHooks::setMessageHook({}); }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    // The button pressed on every box from now on.
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

    int size() const { return m_messages.size(); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    const Message &first() const { return m_messages.first(); }
    void clear() { m_messages.clear(); }
    QStringList texts() const
    {
        QStringList texts;
        for (const Message &m : m_messages)
            texts << m.text;
        return texts;
    }
    // Each text after "critical: " or "other: ", as the box's icon was.
    QStringList tagged() const
    {
        QStringList texts;
        for (const Message &m : m_messages)
            texts << (m.icon == QMessageBox::Critical ? QStringLiteral("critical: ")
                                                      : QStringLiteral("other: ")) +
                         m.text;
        return texts;
    }

private:
    QList<Message> m_messages;
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

#endif // MESSAGELOG_H
