#include "statusline.h"

#include <cstdio>

#include <unistd.h>

StatusLine::StatusLine(std::function<QString()> text, QObject *parent)
    : QObject(parent), m_text(std::move(text))
{
    m_timer.setInterval(RefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusLine::refresh);
}

StatusLine::~StatusLine()
{
    stop();
}

bool StatusLine::shouldShow(bool readingsOnStandardOutput)
{
    if (!::isatty(STDERR_FILENO))
        return false;
    return !(readingsOnStandardOutput && ::isatty(STDOUT_FILENO));
}

void StatusLine::start()
{
    // The first line comes with the first refresh, once there is something to count.
    m_timer.start();
}

void StatusLine::refresh()
{
    // Carriage return, the text, then erase what a longer earlier line left.
    const QByteArray line = "\rirlog: " + m_text().toUtf8() + "\033[K";
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void StatusLine::clear()
{
    if (!m_shown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

void StatusLine::stop()
{
    m_timer.stop();
    clear();
}
