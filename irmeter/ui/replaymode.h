#ifndef REPLAYMODE_H
#define REPLAYMODE_H

#include <QObject>
#include <QString>

#include <memory>

class CapturePlayer;
class TemplateWindow;

// `irmeter --replay FILE`: a capture of a meter session played into the
// window through a virtual cable, at the recorded pace, the way --demo plays
// its virtual tester, so a user's session can be watched again.
class ReplayMode : public QObject
{
    Q_OBJECT
public:
    explicit ReplayMode(TemplateWindow *window);
    ~ReplayMode() override;

    // Reads the capture and plugs its cable in; false with `error` set when
    // the capture holds no meter readings to play.
    [[nodiscard]] bool load(const QString &path, QString *error);
    // Opens the cable in the window; the reports start to arrive.
    void start();

private:
    TemplateWindow *m_window;
    std::shared_ptr<CapturePlayer> m_player;
};

#endif // REPLAYMODE_H
