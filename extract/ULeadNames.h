#pragma once
// The twelve leads of a standard ECG, in the order every output of the
// extraction uses: the limb leads, then the chest leads.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TLead : uint8_t { I, II, III, aVR, aVL, aVF, V1, V2, V3, V4, V5, V6 };

inline constexpr int LeadCount = 12;

inline constexpr std::array<TLead, LeadCount> AllLeads = {TLead::I,  TLead::II, TLead::III, TLead::aVR,
                                                          TLead::aVL, TLead::aVF, TLead::V1, TLead::V2,
                                                          TLead::V3, TLead::V4, TLead::V5, TLead::V6};

inline constexpr int LeadIndex(TLead lead) { return int(lead); }

// "I", "II", "III", "aVR", "aVL", "aVF", "V1" … "V6".
std::string_view LeadName(TLead lead);
// The name as printed or typed, in any letter case ("AVR", "avr", "v1").
std::optional<TLead> LeadFromName(std::string_view name);
