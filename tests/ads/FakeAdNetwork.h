#pragma once

#include <string>
#include <vector>

#include "ads/AdNetwork.h"

// An ad network that does only what the test tells it, at once.
struct FakeAdNetwork : AdNetwork {
    struct Ad {
        AdKind kind;
        std::string unitId;
        AdEvents events;
        bool loaded = false;
        bool destroyed = false;
        int loads = 0;
    };
    std::vector<Ad> ads;  // an ad's id is its place here plus one
    std::vector<AdId> shown;
    bool initialized = false;

    void Initialize(std::function<void()> done) override {
        initialized = true;
        if (done) done();
    }
    void SetiOSAppPauseOnBackground(bool) override {}
    AdId CreateBanner(const std::string& id, AdPosition) override {
        return Create(AdKind::Banner, id);
    }
    AdId CreateInterstitial(const std::string& id) override {
        return Create(AdKind::Interstitial, id);
    }
    AdId CreateRewarded(const std::string& id) override { return Create(AdKind::Rewarded, id); }
    void Subscribe(AdId ad, AdEvents events) override { At(ad).events = std::move(events); }
    void Load(AdId ad, const AdRequest&) override { ++At(ad).loads; }
    bool IsLoaded(AdId ad) const override {
        return Known(ad) && ads[ad - 1].loaded && !ads[ad - 1].destroyed;
    }
    void Show(AdId ad) override {
        shown.push_back(ad);
        At(ad).loaded = false;
    }
    void Hide(AdId) override {}
    // Frees the ad's handlers, as a network frees a destroyed ad.
    void Destroy(AdId ad) override {
        if (!Known(ad)) return;
        At(ad).destroyed = true;
        At(ad).events = {};
    }

    // The network's side: an event of one ad, unless it was destroyed. A handler may destroy
    // the ad or create others, so it runs from a copy of the handlers.
    void Loaded(AdId ad) {
        At(ad).loaded = true;
        if (const AdEvents e = EventsOf(ad); e.loaded) e.loaded();
    }
    void FailLoad(AdId ad, const std::string& why) {
        if (const AdEvents e = EventsOf(ad); e.failedToLoad) e.failedToLoad(why);
    }
    void Earn(AdId ad) {
        if (const AdEvents e = EventsOf(ad); e.earnedReward) e.earnedReward();
    }
    void Close(AdId ad) {
        if (const AdEvents e = EventsOf(ad); e.closed) e.closed();
    }
    void FailShow(AdId ad, const std::string& why) {
        if (const AdEvents e = EventsOf(ad); e.failedToShow) e.failedToShow(why);
    }

    int Count(AdKind kind) const {
        int n = 0;
        for (const Ad& a : ads)
            n += a.kind == kind;
        return n;
    }
    // The ad objects the network still keeps: made and not destroyed.
    int Live() const {
        int n = 0;
        for (const Ad& a : ads)
            n += !a.destroyed;
        return n;
    }
    std::vector<std::string> UnitIds() const {
        std::vector<std::string> ids;
        for (const Ad& a : ads)
            ids.push_back(a.unitId);
        return ids;
    }

private:
    bool Known(AdId ad) const { return ad >= 1 && ad <= ads.size(); }
    AdId Create(AdKind kind, const std::string& id) {
        ads.push_back({kind, id, {}, false, false, 0});
        return static_cast<AdId>(ads.size());
    }
    Ad& At(AdId ad) { return ads[ad - 1]; }
    AdEvents EventsOf(AdId ad) { return At(ad).destroyed ? AdEvents{} : At(ad).events; }
};
