#pragma once
// What position and component sources reach of a widget: its rectangle and
// hidden flag, and its image list.

#include "ui/widget.h"

class cUiImageList;

class cUiPositionTarget {
public:
    virtual ~cUiPositionTarget() = default;
    virtual void getRect(sUiRect* rect) = 0;
    // Text-bearing widgets move their text too.
    virtual void setRect(const sUiRect& rect) = 0;
    virtual int isHidden() = 0;
    virtual void setHidden(int hidden) = 0;

    // Keeps the width and height.
    static void moveTo(cUiPositionTarget* target, int x, int y);
};

class cUiImageListTarget {
public:
    virtual ~cUiImageListTarget() = default;
    virtual int setImageList(const cUiImageList* list) = 0;
};
