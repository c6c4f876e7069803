#ifndef STATUSLINE_H
#define STATUSLINE_H

#include <QObject>
#include <QTimer>

#include <functional>

// One line on standard error, rewritten in place a few times a second with
// a carriage return, while a recording runs. The owner decides whether
// there is a terminal to show it on (shouldShow). Main thread only.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    static constexpr int RefreshMs = 250;

    StatusLine(std::function<QString()> text, QObject *parent = nullptr);
    ~StatusLine() override;

    // True when standard error is a terminal and the readings do not go to
    // that same terminal (where the line would break into them).
    static bool shouldShow(bool readingsOnStandardOutput);

    void start();
    // Blanks the line so that a message can follow on a clean line.
    void clear();
    // Blanks the line and stops refreshing it.
    void stop();

private:
    void refresh();

    std::function<QString()> m_text;
    QTimer m_timer;
    bool m_shown = false;
};

#endif // STATUSLINE_H
