#pragma once

// The adjustment vector: 17 doubles, always in this order (the index is the identity of a
// control everywhere: sliders, looks, session memory, the streamed-display path):
//    0 brightness      1 contrast        2 gamma           3 gain
//    4 white level     5 black level     6 colour temperature
//    7..9 gamma R/G/B  10..12 gain R/G/B 13 tint           14..16 lift R/G/B
//
// The three tables are defined inline so that they are initialised before any object of
// another file that includes this header: a static that copies `neutral` never sees an
// empty list.

#include "core/Limit.h"

#include <QString>
#include <vector>

// The uncorrected vector. A vector equal to it element by element means no correction.
inline const std::vector<double> neutral = {
    100, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Slider labels, in index order.
inline const std::vector<QString> labels = {
    QStringLiteral("밝기"),
    QStringLiteral("대비"),
    QStringLiteral("감마"),
    QStringLiteral("게인"),
    QStringLiteral("화이트 레벨"),
    QStringLiteral("블랙 레벨"),
    QStringLiteral("색온도"),
    QStringLiteral("감마 \u00B7 R"),
    QStringLiteral("감마 \u00B7 G"),
    QStringLiteral("감마 \u00B7 B"),
    QStringLiteral("게인 \u00B7 R"),
    QStringLiteral("게인 \u00B7 G"),
    QStringLiteral("게인 \u00B7 B"),
    QStringLiteral("틴트"),
    QStringLiteral("리프트 \u00B7 R"),
    QStringLiteral("리프트 \u00B7 G"),
    QStringLiteral("리프트 \u00B7 B"),
};

// The closed range each slider moves in. The per-channel gammas and gains are wider than
// the common gain.
inline const std::vector<Limit> limits = {
    {15, 100},  {-80, 80},  {-80, 80},  {-70, 70},  {50, 100}, {0, 40},
    {-100, 100}, {-80, 80}, {-80, 80},  {-80, 80},  {-80, 80}, {-80, 80},
    {-80, 80},  {-30, 30},  {-30, 30},  {-30, 30},  {-30, 30},
};

// The tint weight of a channel (0 red, 1 green, 2 blue): a positive tint lowers green
// alone by tint/100, a negative one lowers red and blue alone by |tint|/100.
double tintScale(double tint, int channel);
