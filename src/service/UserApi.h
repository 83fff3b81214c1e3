#pragma once

#include "service/BaseApi.h"

// The client callers create; it adds nothing to the base.
class TUserApi : public TBaseApi {
public:
    using TBaseApi::TBaseApi;
};
