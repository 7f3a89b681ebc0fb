// The type library: every interface, enumeration, record and ID that crosses deliverables.
#pragma once

#include "kapi/Kapi.h"
#include "tlb/Component.h"
#include "tlb/Events.h"
#include "tlb/Images.h"
#include "tlb/Jabber.h"
#include "tlb/KAPI.h"
#include "tlb/Resolver.h"
#include "tlb/XML.h"
