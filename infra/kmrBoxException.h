#pragma once

// The failures of the component framework. None of them logs itself.

#include "infra/kmrException.h"

namespace kmr {

KMR_EXCEPTION(EqbException, EkmrBaseException);
KMR_EXCEPTION(EqbElementConversionException, EqbException);
KMR_EXCEPTION(EqbElementIsEmptyException, EqbException);
KMR_EXCEPTION(EqbItemNotFoundException, EqbException);
KMR_EXCEPTION(EqbPluginNotFoundException, EqbException);
KMR_EXCEPTION(EqbPluginClassNameNotFoundException, EqbException);
KMR_EXCEPTION(EqbPluginAlreadyInstalledException, EqbException);
KMR_EXCEPTION(EqbPluginConfigException, EqbException);
KMR_EXCEPTION(EqbDynamicFieldException, EqbException);
KMR_EXCEPTION(EqbDynamicFieldRequiredException, EqbException);
KMR_EXCEPTION(EqbPrototypeException, EqbException);
KMR_EXCEPTION(EqbEventManagerNotInicializateException, EqbException);
KMR_EXCEPTION(EqbHashException, EqbException);

}  // namespace kmr
