#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <QByteArray>
#include <QString>

// Writes a whole file at once: the bytes go to a temporary file beside the
// target, which then replaces it. A failed write leaves an existing file as
// it was. Runs in the caller's thread.
class AtomicFile
{
public:
    [[nodiscard]] static bool write(const QString &path, const QByteArray &bytes,
                                    QString *error = nullptr);
};

#endif // ATOMICFILE_H
