#pragma once

// Local key monitors over Qt: an event filter on the application that shows every key
// press sent to one of this program's windows to the monitors first, in the order they
// were added; a monitor that returns true swallows the press.

#include <QObject>
#include <functional>
#include <map>

class LocalKeyFilter : public QObject {
public:
    // Installs itself on the running application, if there is one.
    LocalKeyFilter();
    ~LocalKeyFilter() override;

    void add(quint64 id, std::function<bool(int key)> pressed);
    bool remove(quint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<quint64, std::function<bool(int)>> monitors_;
};
