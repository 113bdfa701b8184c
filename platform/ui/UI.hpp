#pragma once

// The declarative view framework in one include.

#include "platform/ui/Animation.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Controls.hpp"
#include "platform/ui/DrawingValues.hpp"
#include "platform/ui/Formatter.hpp"
#include "platform/ui/GeometryReader.hpp"
#include "platform/ui/Gesture.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Shape.hpp"
#include "platform/ui/ShortcutButton.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TextField.hpp"
#include "platform/ui/Transaction.hpp"
#include "platform/ui/Transition.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewHost.hpp"
