#pragma once
// The COM runtime in one include: interfaces and references, Variant and late binding, error
// information, events, class factories, in-process servers and activation.
#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
