// The small clips of the favourites window: a row of the list with its cover, the edit mode's toggle and
// delete button, and the labels of the bookmark button's two faces.
#pragma once

#include <memory>
#include <string>

#include "runtime/timeline/Clip.h"

namespace shell {

// One row of the favourites list: a card 244 x 36 centred on its origin. `id` is its index in the list;
// the instance name follows it ("row0", "row1", ...).
class verse : public rt::Clip {
public:
    verse();
    std::string className() const override { return "verse"; }
    int id = 0;
    void setId(int i);
    static constexpr double kWidth = 244, kHeight = 36;
};

// The row's cover, above its text: its clickable part takes the taps on the row, so that the tapped
// object's parent's parent is the row.
class verse_over : public rt::Clip {
public:
    verse_over();
    std::string className() const override { return "verse_over"; }
    int id = 0;
};

// The edit mode's toggle at the row's left: a red disc with a bar, turned 90 degrees while open.
class delt_btn : public rt::Clip {
public:
    delt_btn();
    std::string className() const override { return "delt_btn"; }
    int id = 0;
};

// The row's delete button. Its timeline: frame 1 hidden; played from frame 2 it grows in and stops on
// frame 10; played from frame 11 it shrinks away and stops, hidden, on frame 20.
class delete_btn : public rt::Clip {
public:
    delete_btn();
    std::string className() const override { return "delete_btn"; }
    int id = 0;
    static constexpr int kShownFrame = 10, kHiddenFrame = 20;
    // Whether the button can be seen and tapped (any frame but 1 and 20).
    bool shown() const;

private:
    void showFrame(int frame);
    std::shared_ptr<rt::Container> face_;
};

// The labels of the bookmark button's faces.
class fav_addChap : public rt::Clip {
public:
    fav_addChap();
    std::string className() const override { return "fav_addChap"; }
    static constexpr double kWidth = 142.4, kHeight = 15.7;
};

class fav_removeChap : public rt::Clip {
public:
    fav_removeChap();
    std::string className() const override { return "fav_removeChap"; }
    static constexpr double kWidth = 196.25, kHeight = 15.7;
};

}  // namespace shell
