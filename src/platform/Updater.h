#pragma once

// The software-update service: created unstarted, started at launch, asked whether it can
// check now, and asked to check when the user wants it.

class Updater {
public:
    virtual ~Updater() = default;
    virtual void start() = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;
};

// A desktop without an update service: it starts, and it can never check.
class NoUpdater final : public Updater {
public:
    void start() override {}
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
};
