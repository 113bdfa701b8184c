#pragma once

// The view value with the definitions of its templates, so that a file that makes views
// instantiates every template it uses.
#include "platform/ui/ViewDeclarations.hpp"
#include "platform/ui/ViewTemplates.hpp"
