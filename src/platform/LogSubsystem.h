#pragma once

// The reverse-domain subsystem string of every log category of the program; a category's
// name is this string followed by "." and the category ("app.quorvel.Varnetide.Split").
#define QUORVEL_LOG_SUBSYSTEM "app.quorvel.Varnetide"
