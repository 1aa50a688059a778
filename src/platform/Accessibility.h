#pragma once

// The Accessibility interface: process trust, application and window elements, and their
// attributes ("AXWindows", "AXPosition", "AXSize", "AXSubrole", "AXMinimized",
// "AXFullScreen"). Positions and sizes are in global display points.

#include "Geometry.h"

#include <QString>
#include <QtGlobal>
#include <variant>
#include <vector>

// A reference to an application (window 0) or one of its windows.
struct AXElement {
    qint64 pid = 0;
    quint64 window = 0;
    friend bool operator==(const AXElement&, const AXElement&) = default;
};

enum class AXError : int {
    Success = 0,
    Failure = -25200,
    IllegalArgument = -25201,
    InvalidUIElement = -25202,
    CannotComplete = -25204,
    AttributeUnsupported = -25205,
    NotImplemented = -25208,
    APIDisabled = -25211,
    NoValue = -25212,
};

// An attribute value: nothing, a Boolean, a text, a number, a point or size value, or a
// list of elements.
using AXValue = std::variant<std::monostate, bool, QString, double, Point, Size, std::vector<AXElement>>;

class Accessibility {
public:
    virtual ~Accessibility() = default;

    virtual bool isProcessTrusted() const = 0;
    // Asks the system for trust, with its own prompt when `prompt` is set.
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;
    virtual AXElement createApplication(qint64 pid) = 0;
    virtual AXError copyAttributeValue(const AXElement& element, const QString& attribute, AXValue& value) = 0;
    virtual AXError setAttributeValue(const AXElement& element, const QString& attribute, const AXValue& value) = 0;
    virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;
};
