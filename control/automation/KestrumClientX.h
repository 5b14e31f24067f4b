#pragma once

// The control's interface for client programs, in C. Load libkmrKestrumClientX.so, ask DllGetClassObject for the
// factory of CLSID_kmrKestrumClientX, and call the control by name through IDispatch or directly through
// IkmrKestrumClientX. After a direct call has failed, TakeErrorDescription tells why.
//
// An event sink answers DIID_IkmrKestrumClientXEvents as a dispatch interface whose one member, OnChange (DISPID 201),
// takes nothing; the control keeps a sink until it is disconnected, and never calls it.

// NOLINTBEGIN: this header is C.
#include "platform/com/Abi.h"

static const GUID LIBID_KestrumClientX = {0x48C7F864, 0x4244, 0x4B8E, {0xBD, 0x52, 0x6B, 0xDE, 0x04, 0x86, 0x36, 0x23}};
static const GUID CLSID_kmrKestrumClientX = {
    0x87370556, 0xC43F, 0x4974, {0x9A, 0x42, 0xAD, 0x4C, 0x66, 0x9F, 0xCF, 0xE3}};
static const GUID IID_IkmrKestrumClientX = {
    0x96EB63D3, 0x6623, 0x4A7B, {0x8F, 0x17, 0x8E, 0x9A, 0x65, 0xE1, 0xF4, 0x80}};
static const GUID DIID_IkmrKestrumClientXEvents = {
    0x12DB0293, 0x6A52, 0x40AB, {0xB9, 0x9F, 0x8C, 0xFB, 0x2A, 0x12, 0x3B, 0x2E}};

typedef int32_t TEstagio;
enum { esProducao = 1, esTeste = 2 };

typedef int32_t TResposta;
enum { trTexto = 0, trJSON = 1 };

typedef int32_t TLinguagem;
enum { tlHTML = 0, tlJavaScript = 1 };

typedef int32_t TModoOperacao;
enum { moLocal = 0, moCliente = 1 };

// The numbers are the DISPIDs.
typedef struct IkmrKestrumClientXVtbl {
  IDispatchVtbl dispatch;
  HRESULT (*Get_Senha)(void* self, BSTR* Value);  // 201
  HRESULT (*Set_Senha)(void* self, BSTR Value);
  HRESULT (*Get_Login)(void* self, BSTR* Value);  // 202
  HRESULT (*Set_Login)(void* self, BSTR Value);
  HRESULT (*Get_Servidor)(void* self, BSTR* Value);  // 203
  HRESULT (*Set_Servidor)(void* self, BSTR Value);
  HRESULT (*ValidarXml)(void* self, BSTR aXml, BSTR aDelimitador, BSTR* Result);  // 204
  HRESULT (*LoadConfig)(void* self, BSTR aConfiINI);                              // 205
  HRESULT (*SaveConfig)(void* self, BSTR aConfiINI);                              // 206
  HRESULT (*Get_ExibirRegrasValidacao)(void* self, VARIANT_BOOL* Value);          // 207
  HRESULT (*Set_ExibirRegrasValidacao)(void* self, VARIANT_BOOL Value);
  HRESULT (*Get_CodigoProduto)(void* self, int32_t* Value);  // 208
  HRESULT (*Set_CodigoProduto)(void* self, int32_t Value);
  HRESULT (*Get_Estagio)(void* self, TEstagio* Value);  // 209
  HRESULT (*Set_Estagio)(void* self, TEstagio Value);
  HRESULT (*ShowHtml)(void* self, BSTR aJSON);           // 210
  HRESULT (*Get_TemplateHtml)(void* self, BSTR* Value);  // 211
  HRESULT (*Set_TemplateHtml)(void* self, BSTR Value);
  HRESULT (*Get_HeigthHtml)(void* self, int32_t* Value);  // 212
  HRESULT (*Set_HeigthHtml)(void* self, int32_t Value);
  HRESULT (*Get_WidthHtml)(void* self, int32_t* Value);  // 213
  HRESULT (*Set_WidthHtml)(void* self, int32_t Value);
  HRESULT (*Get_HtmlBaseUrl)(void* self, BSTR* Value);  // 214
  HRESULT (*Set_HtmlBaseUrl)(void* self, BSTR Value);
  HRESULT (*Get_TipoResposta)(void* self, TResposta* Value);  // 215
  HRESULT (*Set_TipoResposta)(void* self, TResposta Value);
  HRESULT (*Get_TotalRejeicao)(void* self, BSTR* Value);  // 216
  HRESULT (*Set_TotalRejeicao)(void* self, BSTR Value);
  HRESULT (*Get_LinguagemResposta)(void* self, TLinguagem* Value);  // 217
  HRESULT (*Set_LinguagemResposta)(void* self, TLinguagem Value);
  HRESULT (*DownloadRegras)(void* self);                          // 218
  HRESULT (*Get_ModoOperacao)(void* self, TModoOperacao* Value);  // 219
  HRESULT (*Set_ModoOperacao)(void* self, TModoOperacao Value);
  HRESULT (*Get_DiretorioEsquemas)(void* self, BSTR* Value);  // 220
  HRESULT (*Set_DiretorioEsquemas)(void* self, BSTR Value);
  HRESULT (*Get_DiretorioTemplates)(void* self, BSTR* Value);  // 222
  HRESULT (*Set_DiretorioTemplates)(void* self, BSTR Value);
  HRESULT (*Get_DiretorioRegras)(void* self, BSTR* Value);  // 223
  HRESULT (*Set_DiretorioRegras)(void* self, BSTR Value);
  HRESULT (*Get_DiretorioLogErro)(void* self, BSTR* Value);  // 221
  HRESULT (*Set_DiretorioLogErro)(void* self, BSTR Value);
  HRESULT (*Get_UsuarioProxy)(void* self, BSTR* Value);  // 224
  HRESULT (*Set_UsuarioProxy)(void* self, BSTR Value);
  HRESULT (*Get_SenhaProxy)(void* self, BSTR* Value);  // 225
  HRESULT (*Set_SenhaProxy)(void* self, BSTR Value);
  HRESULT (*Get_ServidorProxy)(void* self, BSTR* Value);  // 226
  HRESULT (*Set_ServidorProxy)(void* self, BSTR Value);
  HRESULT (*Get_PortaProxy)(void* self, int32_t* Value);  // 227
  HRESULT (*Set_PortaProxy)(void* self, int32_t Value);
  HRESULT (*Get_AtualizarRegrasAutomaticamente)(void* self, VARIANT_BOOL* Value);  // 228
  HRESULT (*Set_AtualizarRegrasAutomaticamente)(void* self, VARIANT_BOOL Value);
  HRESULT (*Get_TimeOut)(void* self, int32_t* Value);  // 229
  HRESULT (*Set_TimeOut)(void* self, int32_t Value);
} IkmrKestrumClientXVtbl;

typedef struct IkmrKestrumClientX {
  const IkmrKestrumClientXVtbl* lpVtbl;
} IkmrKestrumClientX;
// NOLINTEND
