#ifndef LAYOUTINTERPRETER_H
#define LAYOUTINTERPRETER_H

#include "dmmdata.h"
#include "framereader.h"

#include <QString>

#include <cstddef>

// How the bytes of one field are read and what they do to the record.
enum class FieldKind : quint8 {
    Reading,        // float, 4 bytes: a formatted reading in a ValueBox
    CurrentUnit,    // 1 byte: current unit code, the unit of a ValueBox
    ResistanceUnit, // 1 byte: resistance unit code, the unit of a ValueBox
    Int16,          // 2 bytes, signed: a whole number in a ValueBoxInt
    Int32,          // 4 bytes, signed: a whole number in a ValueBoxInt
    Word,           // 2 bytes, signed: sign-extended into an integer member
    Volts,          // 2 bytes, signed: whole volts in a ValueBox, plain text
    Time,           // 2 bytes: packed time, high count first
    FlagNonZero,    // 1 byte: any non-zero value sets the flag
    FlagOne,        // 1 byte: only the value 1 sets the flag
    Byte,           // 1 byte: kept as received
    Code,           // 1 byte: a status code, applied by the layout's own function
    AlwaysSet,      // no byte: the flag is set for every frame of the layout
};

// Bytes a field of `kind` occupies in the frame.
constexpr int fieldWidth(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Reading:
    case FieldKind::Int32:
        return 4;
    case FieldKind::Int16:
    case FieldKind::Word:
    case FieldKind::Volts:
    case FieldKind::Time:
        return 2;
    case FieldKind::AlwaysSet:
        return 0;
    default:
        return 1;
    }
}

// Unit a reading or whole number gets whatever the frame holds.
enum class FixedUnit : quint8 { None, Volt, MicroFarad, Ohm };

// One row of a frame layout: the offset of the field from the frame's first
// header byte, its kind and the member of record class R it fills. Exactly
// one target is set, the one that suits the kind.
template <typename R> struct Field
{
    using Record = R;
    using CodeFunction = void (*)(R &record, quint8 code);

    constexpr Field(int off, FieldKind k, ValueBox R::*member, FixedUnit u = FixedUnit::None)
        : offset(off), kind(k), box(member), unit(u)
    {}
    constexpr Field(int off, FieldKind k, ValueBoxInt R::*member, FixedUnit u = FixedUnit::None)
        : offset(off), kind(k), intBox(member), unit(u)
    {}
    constexpr Field(int off, FieldKind k, bool R::*member) : offset(off), kind(k), flag(member) {}
    constexpr Field(int off, FieldKind k, qint32 R::*member) : offset(off), kind(k), word(member) {}
    constexpr Field(int off, FieldKind k, quint16 R::*member) : offset(off), kind(k), time(member)
    {}
    constexpr Field(int off, FieldKind k, quint8 R::*member) : offset(off), kind(k), byte(member) {}
    constexpr Field(int off, FieldKind k, CodeFunction apply) : offset(off), kind(k), code(apply) {}

    // True when the target that is set suits the kind; a table row that
    // fails this would reach through a null member pointer.
    constexpr bool fits() const
    {
        switch (kind) {
        case FieldKind::Reading:
        case FieldKind::CurrentUnit:
        case FieldKind::Volts:
            return box != nullptr;
        case FieldKind::ResistanceUnit:
            return box != nullptr || intBox != nullptr;
        case FieldKind::Int16:
        case FieldKind::Int32:
            return intBox != nullptr;
        case FieldKind::Word:
            return word != nullptr;
        case FieldKind::Time:
            return time != nullptr;
        case FieldKind::FlagNonZero:
        case FieldKind::FlagOne:
        case FieldKind::AlwaysSet:
            return flag != nullptr;
        case FieldKind::Byte:
            return byte != nullptr;
        case FieldKind::Code:
            return code != nullptr;
        }
        return false;
    }

    int offset;
    FieldKind kind;
    ValueBox R::*box = nullptr;
    ValueBoxInt R::*intBox = nullptr;
    bool R::*flag = nullptr;
    qint32 R::*word = nullptr;
    quint16 R::*time = nullptr;
    quint8 R::*byte = nullptr;
    CodeFunction code = nullptr;
    FixedUnit unit = FixedUnit::None;
};

// Fills a record from a table of fields, row by row in table order, so a
// status code placed after the reading it concerns sees the formatted text.
// Stateless; runs on the caller's thread.
class LayoutInterpreter
{
public:
    // Frame bytes from the first header byte through the last byte the table
    // reads: the smallest frame, without its checksum, the table fits.
    template <typename R, std::size_t N> static constexpr int minSize(const Field<R> (&table)[N])
    {
        int size = 0;
        for (const Field<R> &f : table) {
            const int end = f.offset + fieldWidth(f.kind);
            if (end > size)
                size = end;
        }
        return size;
    }

    // Whether every row of the table fits its kind (see Field::fits).
    template <typename R, std::size_t N> static constexpr bool fits(const Field<R> (&table)[N])
    {
        for (const Field<R> &f : table) {
            if (!f.fits())
                return false;
        }
        return true;
    }

    // The frame must hold at least minSize(table) bytes.
    template <typename R, std::size_t N>
    static void fill(R &record, const Field<R> (&table)[N], const FrameReader &frame)
    {
        for (const Field<R> &f : table)
            fillField(record, f, frame);
    }

    // Formats a floating-point reading: width and precision from the value as
    // received, the value cut (never rounded) to that precision, the text in
    // fixed notation padded on the left with blanks.
    static void setReading(ValueBox &box, double v, const QString &unit);
    static void setInteger(ValueBoxInt &box, qint32 v, const QString &unit);
    // Whole volts: the number's plain text, no padding.
    static void setVolts(ValueBox &box, qint16 v);
    static const QString &unitText(FixedUnit unit);

private:
    template <typename R> static void fillField(R &d, const Field<R> &f, const FrameReader &r)
    {
        switch (f.kind) {
        case FieldKind::Reading:
            setReading(d.*f.box, r.f32(f.offset), unitText(f.unit));
            break;
        case FieldKind::CurrentUnit:
            (d.*f.box).unit = currentUnit(r.u8(f.offset));
            break;
        case FieldKind::ResistanceUnit:
            if (f.box)
                (d.*f.box).unit = resistanceUnit(r.u8(f.offset));
            else
                (d.*f.intBox).unit = resistanceUnit(r.u8(f.offset));
            break;
        case FieldKind::Int16:
            setInteger(d.*f.intBox, r.i16(f.offset), unitText(f.unit));
            break;
        case FieldKind::Int32:
            setInteger(d.*f.intBox, r.i32(f.offset), unitText(f.unit));
            break;
        case FieldKind::Word:
            d.*f.word = r.i16(f.offset);
            break;
        case FieldKind::Volts:
            setVolts(d.*f.box, r.i16(f.offset));
            break;
        case FieldKind::Time:
            d.*f.time = r.u16(f.offset);
            break;
        case FieldKind::FlagNonZero:
            d.*f.flag = r.u8(f.offset) != 0;
            break;
        case FieldKind::FlagOne:
            d.*f.flag = r.u8(f.offset) == 1;
            break;
        case FieldKind::Byte:
            d.*f.byte = r.u8(f.offset);
            break;
        case FieldKind::Code:
            f.code(d, r.u8(f.offset));
            break;
        case FieldKind::AlwaysSet:
            d.*f.flag = true;
            break;
        }
    }

    static QString currentUnit(quint8 code);
    static QString resistanceUnit(quint8 code);
};

#endif // LAYOUTINTERPRETER_H
