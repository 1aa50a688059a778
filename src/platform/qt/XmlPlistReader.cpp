// The XML property-list reader, over Qt's streaming XML parser: comments, CDATA sections
// and processing instructions are the parser's business, so only real elements count
// towards the nesting and size limits. Containers under construction live on an explicit
// stack; nothing recurses on the input's depth. Documents that declare entities are refused,
// so a few bytes cannot expand into gigabytes of text.

#include "platform/qt/PlistReaders.h"

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Open {
    bool dictionary = false;
    PlistValue::Array items;
    PlistValue::Dictionary members;
    std::optional<QString> key; // a key that waits for its value
};

std::optional<PlistValue> leaf(QStringView name, const QString& text)
{
    if (name == u"true" || name == u"false") {
        if (!text.isEmpty()) return std::nullopt;
        return PlistValue(name == u"true");
    }
    if (name == u"string") {
        if (!PropertyList::storableText(text)) return std::nullopt;
        return PlistValue(text);
    }
    if (name == u"integer") {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok, 10);
        if (!ok) return std::nullopt;
        return PlistValue(v);
    }
    if (name == u"real") {
        const QString t = text.trimmed().toLower();
        constexpr double inf = std::numeric_limits<double>::infinity();
        if (t == u"nan") return PlistValue(std::numeric_limits<double>::quiet_NaN());
        if (t == u"inf" || t == u"+inf" || t == u"infinity" || t == u"+infinity") return PlistValue(inf);
        if (t == u"-inf" || t == u"-infinity") return PlistValue(-inf);
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) return std::nullopt;
        return PlistValue(v);
    }
    if (name == u"date") {
        const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!t.isValid()) return std::nullopt;
        return PlistValue(t);
    }
    return std::nullopt;
}

// Decodes the base64 text of a <data> element as it arrives, a block at a time, so the
// text is never held a second time as bytes.
class Base64Stream {
public:
    bool add(QStringView text)
    {
        // Room for what this text decodes to, taken once for a text that comes whole.
        const qsizetype need = bytes_.size() + pending_.size() + text.size() / 4 * 3 + 3;
        if (need > bytes_.capacity()) bytes_.reserve(std::max(need, bytes_.capacity() * 2));
        for (const QChar c : text) {
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
            if (c.unicode() > 0x7F || padded_) return false; // nothing may follow the padding
            pending_ += char(c.unicode());
            if (pending_.size() == block && !flush()) return false;
        }
        return true;
    }
    // The bytes so far; the pending text is decoded first. None for text that is not base64.
    std::optional<QByteArray> finish()
    {
        if (!flush()) return std::nullopt;
        return std::move(bytes_);
    }
    qsizetype size() const { return bytes_.size() + pending_.size(); }

private:
    // A multiple of four, so every block but the last decodes on its own.
    static constexpr qsizetype block = 1 << 16;

    bool flush()
    {
        if (pending_.isEmpty()) return true;
        padded_ = pending_.endsWith('=');
        auto decoded = QByteArray::fromBase64Encoding(pending_, QByteArray::AbortOnBase64DecodingErrors);
        pending_.clear();
        if (!decoded) return false;
        bytes_ += *decoded;
        return true;
    }

    QByteArray pending_;
    QByteArray bytes_;
    bool padded_ = false;
};

class XmlReader {
public:
    XmlReader(const PropertyList::XmlSource& source, PropertyList::Limits limits) : source_(source), limits_(limits) {}

    std::optional<PlistValue> read()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // The input goes in a chunk at a time.
                if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) return std::nullopt;
                // All input read: whole when the plist element was closed.
                QByteArray next;
                const int got = source_(next);
                if (got < 0) return std::nullopt;
                if (got == 0) break;
                xml_.addData(next);
                continue;
            }
            if (token == QXmlStreamReader::EndDocument) break;
            if (!step(token)) return std::nullopt;
        }
        if (!closed_ || !root_ || leaf_) return std::nullopt;
        return std::move(root_);
    }

private:
    bool count(quint64 payload)
    {
        nodes_ += 1;
        payload_ += payload;
        return nodes_ <= limits_.nodes && payload_ <= limits_.payloadBytes;
    }

    // Whether the text gathered so far still fits the payload limit, checked as it comes.
    bool textFits() const
    {
        const quint64 pending = leafName_ == u"data" ? quint64(data_.size()) : quint64(text_.size()) * 2;
        return payload_ + pending <= limits_.payloadBytes;
    }

    // Puts a finished value into the open container, or makes it the root.
    bool place(PlistValue value)
    {
        if (stack_.empty()) {
            if (root_) return false;
            root_ = std::move(value);
            return true;
        }
        Open& top = stack_.back();
        if (!top.dictionary) {
            top.items.push_back(std::move(value));
            return true;
        }
        if (!top.key || !top.members.emplace(*top.key, std::move(value)).second) return false; // no key, or a repeated one
        top.key.reset();
        return true;
    }

    bool start()
    {
        if (leaf_) return false; // no element inside a key, text, number, date or data
        const QStringView name = xml_.name();
        if (!inside_) {
            if (name != u"plist" || closed_) return false;
            inside_ = true;
            return true;
        }
        if (stack_.size() > size_t(PropertyList::maxDepth)) return false;
        if (name == u"array" || name == u"dict") {
            if (!count(0)) return false;
            stack_.push_back(Open{name == u"dict", {}, {}, {}});
            return true;
        }
        leaf_ = true;
        leafName_ = name.toString();
        text_.clear();
        data_ = Base64Stream();
        return true;
    }

    bool characters()
    {
        if (!leaf_) return xml_.isWhitespace();
        const QStringView text = xml_.text();
        if (leafName_ == u"data") {
            if (!data_.add(text)) return false;
        } else {
            text_ += text;
        }
        return textFits();
    }

    bool endLeaf()
    {
        leaf_ = false;
        const QString text = std::move(text_);
        text_ = QString();
        if (leafName_ == u"key") {
            if (stack_.empty() || !stack_.back().dictionary || stack_.back().key) return false;
            if (!PropertyList::storableText(text) || !count(quint64(text.size()) * 2)) return false;
            stack_.back().key = text;
            return true;
        }
        if (leafName_ == u"data") {
            std::optional<QByteArray> bytes = data_.finish();
            if (!bytes || !count(quint64(bytes->size()))) return false;
            return place(PlistValue(*bytes));
        }
        std::optional<PlistValue> value = leaf(leafName_, text);
        if (!value || !count(quint64(text.size()) * 2)) return false;
        return place(std::move(*value));
    }

    bool end()
    {
        if (leaf_) return endLeaf();
        if (xml_.name() == u"plist") {
            if (!stack_.empty()) return false;
            inside_ = false;
            closed_ = true;
            return root_.has_value();
        }
        if (stack_.empty()) return false;
        Open top = std::move(stack_.back());
        stack_.pop_back();
        if (top.dictionary && top.key) return false; // a key without a value
        return place(top.dictionary ? PlistValue(std::move(top.members)) : PlistValue(std::move(top.items)));
    }

    bool step(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: return true;
        case QXmlStreamReader::DTD: return !leaf_ && xml_.entityDeclarations().isEmpty();
        case QXmlStreamReader::Characters: return characters();
        case QXmlStreamReader::StartElement: return start();
        case QXmlStreamReader::EndElement: return end();
        default: return false; // unresolved entity references and anything else
        }
    }

    const PropertyList::XmlSource& source_;
    const PropertyList::Limits limits_;
    QXmlStreamReader xml_;
    std::vector<Open> stack_;
    std::optional<PlistValue> root_;
    bool inside_ = false;
    bool closed_ = false;
    // Inside a key, text, number, date or data element, whose text gathers here.
    bool leaf_ = false;
    QString leafName_;
    QString text_;
    Base64Stream data_;
    quint64 nodes_ = 0;
    quint64 payload_ = 0;
};

} // namespace

namespace PropertyList {

std::optional<PlistValue> decodeXml(const XmlSource& source, Limits limits) { return XmlReader(source, limits).read(); }

std::optional<PlistValue> decodeXml(const QByteArray& bytes, Limits limits)
{
    // A chunk at a time, so the parser never holds a decoded copy of the whole document.
    constexpr qsizetype chunk = 1 << 16;
    qsizetype fed = 0;
    const XmlSource slices = [&](QByteArray& next) {
        if (fed >= bytes.size()) return 0;
        const qsizetype n = std::min<qsizetype>(chunk, bytes.size() - fed);
        next = QByteArray::fromRawData(bytes.constData() + fed, n);
        fed += n;
        return 1;
    };
    return decodeXml(slices, limits);
}

} // namespace PropertyList
