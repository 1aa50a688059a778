// The XML property-list reader, over Qt's streaming XML parser: comments, CDATA sections
// and processing instructions are the parser's business, so only real elements count
// towards the nesting and size limits. Containers under construction live on an explicit
// stack; nothing recurses on the input's depth. Documents that declare entities are refused,
// so a few bytes cannot expand into gigabytes of text.

#include "platform/qt/PlistReaders.h"

#include "platform/qt/PlistText.h"
#include "platform/qt/PropertyList.h"

#include <QXmlStreamReader>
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
    if (name == u"data") {
        QByteArray base64 = text.toLatin1();
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return PlistValue(*decoded);
    }
    if (name == u"date") {
        const QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!t.isValid()) return std::nullopt;
        return PlistValue(t);
    }
    return std::nullopt;
}

class XmlReader {
public:
    explicit XmlReader(const QByteArray& bytes) : xml_(bytes) {}

    std::optional<PlistValue> read()
    {
        while (!xml_.atEnd()) {
            if (!step()) return std::nullopt;
        }
        if (xml_.hasError() || !closed_ || !root_) return std::nullopt;
        return std::move(root_);
    }

private:
    bool count(quint64 payload)
    {
        nodes_ += 1;
        payload_ += payload;
        return nodes_ <= PropertyList::maxNodes && payload_ <= PropertyList::maxPayloadBytes;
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
        const QString text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) return false;
        if (name == u"key") {
            if (stack_.empty() || !stack_.back().dictionary || stack_.back().key) return false;
            if (!PropertyList::storableText(text) || !count(quint64(text.size()) * 2)) return false;
            stack_.back().key = text;
            return true;
        }
        std::optional<PlistValue> value = leaf(name, text);
        if (!value || !count(value->isData() ? quint64(value->toData().size()) : quint64(text.size()) * 2)) return false;
        return place(std::move(*value));
    }

    bool end()
    {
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

    bool step()
    {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: return true;
        case QXmlStreamReader::DTD: return xml_.entityDeclarations().isEmpty();
        case QXmlStreamReader::Characters: return xml_.isWhitespace();
        case QXmlStreamReader::StartElement: return start();
        case QXmlStreamReader::EndElement: return end();
        case QXmlStreamReader::Invalid: return false;
        default: return false; // unresolved entity references and anything else
        }
    }

    QXmlStreamReader xml_;
    std::vector<Open> stack_;
    std::optional<PlistValue> root_;
    bool inside_ = false;
    bool closed_ = false;
    quint64 nodes_ = 0;
    quint64 payload_ = 0;
};

} // namespace

namespace PropertyList {

std::optional<PlistValue> decodeXml(const QByteArray& bytes) { return XmlReader(bytes).read(); }

} // namespace PropertyList
