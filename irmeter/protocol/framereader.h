#ifndef FRAMEREADER_H
#define FRAMEREADER_H

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Big-endian field access within one frame. It checks nothing: callers
// compare the frame size with the layout before reading, so every offset
// given here lies inside the frame.
class FrameReader
{
public:
    explicit FrameReader(const QByteArray &frame)
        : m_data(reinterpret_cast<const uchar *>(frame.constData()))
    {}

    quint8 u8(int off) const { return m_data[off]; }
    quint16 u16(int off) const { return quint16((m_data[off] << 8) | m_data[off + 1]); }
    qint16 i16(int off) const { return qint16(u16(off)); }
    qint32 i32(int off) const
    {
        return qint32(quint32(m_data[off]) << 24 | quint32(m_data[off + 1]) << 16 |
                      quint32(m_data[off + 2]) << 8 | quint32(m_data[off + 3]));
    }
    // IEEE 754 single precision, widened to double.
    double f32(int off) const
    {
        const quint32 bits = quint32(i32(off));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return double(f);
    }

private:
    const uchar *m_data;
};

#endif // FRAMEREADER_H
