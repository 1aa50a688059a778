#pragma once

// A direct JSON writer for stored and exported records, byte for byte in the form Qt's
// document writer gives (compact, or indented by four spaces with a line break at the end),
// without building a document first. Members are written in the order given: callers give
// them sorted by key, as Qt keeps them. The text goes into one buffer that grows by
// doubling, written through a raw cursor, so a value costs no allocation of its own.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <vector>

class JsonWriter;
// An array of numbers; false at the first that is not finite.
bool writeNumbers(JsonWriter& out, const std::vector<double>& values);

class JsonWriter {
public:
    explicit JsonWriter(bool indented) : indented_(indented) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next member of the open object.
    void key(QStringView name);
    void string(QStringView text);
    // The id as upper-case text without braces, as stored ids are written.
    void uuid(const QUuid& id);
    // Whole numbers up to 2^53 in magnitude as integers, others as the shortest text that
    // reads back to the same double, in fixed or exponent form, whichever is shorter. False,
    // writing nothing, for NaN and the infinities, which JSON cannot hold.
    bool number(double value);
    void integer(qint64 value);
    void boolean(bool value);

    // The text written; the writer is spent.
    QByteArray take();

private:
    void open(char bracket);
    void close(char bracket);
    // Before a value: the separator and indentation an array's entry needs.
    void beforeValue();
    void lineBreak(int level);
    void quoted(QStringView text);
    // Room for `n` more bytes at the cursor.
    char* room(qsizetype n)
    {
        if (out_.size() - used_ < n) grow(n);
        return out_.data() + used_;
    }
    void grow(qsizetype n);
    void put(char c) { *room(1) = c; ++used_; }

    QByteArray out_;
    qsizetype used_ = 0;
    bool indented_;
    struct Level {
        bool empty = true;
        bool object = false;
    };
    std::vector<Level> levels_;
    bool afterKey_ = false;
};
