// What the controller asks of the offer-wall window ("offerwall"): offers
// that ad providers report reach it here. The window's class implements it;
// the controller finds it by name.
#pragma once

#include <cstdint>

class KIOfferwall {
public:
    virtual ~KIOfferwall() = default;
    virtual void AddOffer(int32_t provider) = 0;
};
