#pragma once

// All the utilities of the NF-e library. None keeps state, so any thread may call them. A last parameter `path_log`
// is the caller's error-log folder, handed to the exception that a failure throws.

#include "nfe/src/common/utils/ChaveAcesso.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/common/utils/CopiaDaNota.h"
#include "nfe/src/common/utils/CopiaDoPedido.h"
#include "nfe/src/common/utils/Datas.h"
#include "nfe/src/common/utils/Logs.h"
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/common/utils/XmlUtils.h"
