/*
 * Sets a variable only where it is unset, remembering its name so takeOut spares the user's own
 * value.
 */
#include "platform/qt/StartupVariable.h"

#include <QByteArray>
#include <QtGlobal>

StartupVariable StartupVariable::put(const char* name)
{
    StartupVariable variable;
    if (!qEnvironmentVariableIsSet(name)) {
        qputenv(name, QByteArrayLiteral("1"));
        // Only the pointer is kept, so the text must outlive this object.
        variable.name_ = name;
    }
    return variable;
}

void StartupVariable::takeOut()
{
    if (name_) qunsetenv(name_);
    name_ = nullptr;
}
