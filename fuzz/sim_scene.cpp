// Scene files of the simulated desktop: whatever the bytes, reading either gives a scene
// whose references hold (unique display IDs, a picker that hands over displays of the
// scene) or refuses with a reason.

#include "platform/sim/SimScene.h"

#include <QJsonDocument>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject()) return 0;
    QString error;
    const std::optional<SimScene> scene = SimScene::fromJson(doc.object(), &error);
    if (!scene) {
        if (error.isEmpty()) std::abort();
        return 0;
    }
    std::set<DisplayID> ids;
    for (const SimDisplay& d : scene->displays)
        if (!ids.insert(d.id).second) std::abort();
    if (const auto& p = scene->picker) {
        if (p->answers.empty() || p->delay < 0) std::abort();
        for (const SimContentPicker::Answer a : p->answers) {
            const bool hands = a == SimContentPicker::Answer::Choose || a == SimContentPicker::Answer::Other ||
                               a == SimContentPicker::Answer::Both;
            if (hands && !ids.count(p->display)) std::abort();
            if ((a == SimContentPicker::Answer::Other || a == SimContentPicker::Answer::Both) &&
                (!ids.count(p->other) || p->other == p->display))
                std::abort();
        }
    }
    return 0;
}
