// The object runtime in one include.
#pragma once

#include "kapi/BStr.h"
#include "kapi/ComPtr.h"
#include "kapi/Error.h"
#include "kapi/Object.h"
#include "kapi/Out.h"
#include "kapi/Types.h"
#include "kapi/Unknown.h"
#include "kapi/Utf.h"
#include "kapi/Variant.h"
