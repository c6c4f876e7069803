#ifndef SCRATCHDIRECTORY_H
#define SCRATCHDIRECTORY_H

// A temporary directory made the current one for as long as the object
// lives, so that files a program writes beside itself (options.ini, the
// journal) land there. The directory left is made current again before the
// temporary one is removed.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class ScratchDirectory
{
public:
    ScratchDirectory()
        : m_oldCwd(QDir::currentPath()),
          m_entered(m_dir.isValid() && QDir::setCurrent(m_dir.path()))
    {}
    ~ScratchDirectory() { QDir::setCurrent(m_oldCwd); }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    // False when the directory could not be made or entered.
    [[nodiscard]] bool isValid() const { return m_entered; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    const QString m_oldCwd;
    QTemporaryDir m_dir;
    const bool m_entered;
};

#endif // SCRATCHDIRECTORY_H
