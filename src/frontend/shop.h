// The scene "shop": the garage. Four tabs: karts (buy a kart, choose the kart in use, open the
// paint shop), nitro (buy more nitros per race), engines and tyres (buy the next level, choose
// any level owned). Every purchase or choice is stored and saved at once; every purchase needs
// its whole price. The back action returns to the scene named by GoFromShop.
#pragma once

#include <array>
#include <string>

#include "frontend/kit/carousel.h"
#include "frontend/kit/screen.h"

namespace brimble::frontend {

// The alert of every purchase the balance cannot pay, in the garage and the paint shop:
// one button, "Cancel", that only closes it.
platform::AlertDef notEnoughCoinsAlert(const std::string& message);

class ShopScene : public kit::Screen {
  public:
    using Screen::Screen;

    static constexpr int kKarts = 9, kLevels = 5, kTabs = 4;
    enum Tab { Karts, Nitro, Engines, Tyres };

  private:
    using Obj = platform::Obj;

    // Nitro, engines or tyres: the levels owned and in use, and the pictures that show them.
    struct LevelTab {
        int owned = 1, inUse = 1;
        bool bought = false;                // the text takes its after-purchase wording
        std::array<Obj, kLevels> pictures;  // nitro pictures, or the level circles
        std::array<Obj, kLevels> icons, markers;
        Obj text;
    };

    void create() override;
    Obj pictureIn(Obj parent, const kit::Pic& pic);
    void buildKartTab();
    void buildLevelTab(Tab tab);

    void selectTab(Tab tab);
    void showKart();
    void onBuy();
    void onUse();
    void onPaint();
    void onUpgrade();
    void chooseLevel(Tab tab, int level);
    void showLevels(Tab tab);
    std::string levelText(Tab tab) const;
    void notEnoughCoins(const char* message);

    LevelTab& levels(Tab tab) { return levelTabs[tab - Nitro]; }
    const LevelTab& levels(Tab tab) const { return levelTabs[tab - Nitro]; }

    double balance = 0;
    std::array<bool, kKarts + 1> owned{};  // by kart number; [0] unused
    int kartInUse = 1;
    bool kart9Locked = true;
    Tab selected = Karts;

    Obj highlight, upgrade, buy, use, selectedLabel, paint;
    std::array<Obj, kTabs> tabGroups;
    kit::Carousel karts;
    Obj padlock, kartText;
    std::array<LevelTab, kTabs - 1> levelTabs;
};

}  // namespace brimble::frontend
