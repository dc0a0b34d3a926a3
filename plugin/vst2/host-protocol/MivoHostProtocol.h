#pragma once

// The private agreement between MivoHost and the Mv6n plug-in, shared by both: the two capability
// texts of the identity handshake. The plug-in asks the host for HostIdentityCapability
// (audioMasterCanDo) and hands out its effect only when the answer is exactly 1; the host asks the
// plug-in for PlugInIdentityCapability (effCanDo) and accepts it only when the answer is exactly
// 1. Both are fixed: changing either breaks every pairing of an older host with a newer plug-in.
inline constexpr char HostIdentityCapability[] = "BrannockMivoHostIdentity";
inline constexpr char PlugInIdentityCapability[] = "BrannockMv6nPlugInIdentity";
