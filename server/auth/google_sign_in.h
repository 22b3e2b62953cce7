#pragma once
// Sign-in with provider "google" on the local stack: a development page stands in for Google's, then the
// browser returns to redirect_to with ?code= (PKCE) or #access_token= (implicit flow).

#include "core/server_context.h"

namespace veloria::server::auth {

HttpResponse authorizePage(const ServerContext &context, const HttpRequest &request);     // GET /authorize
HttpResponse authorizeCallback(const ServerContext &context, const HttpRequest &request); // POST /callback
// grant_type=pkce of POST /token: {auth_code, code_verifier}.
HttpResponse exchangeAuthCode(const ServerContext &context, const HttpRequest &request,
                              const QJsonObject &body);

} // namespace veloria::server::auth
