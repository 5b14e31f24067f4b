-- What a new database starts with. The handles written here lie below the generated ones.

INSERT INTO TkmrStatus (handle, descricao) VALUES (1, 'Ativo');
INSERT INTO TkmrStatus (handle, descricao) VALUES (2, 'Inativo');
INSERT INTO TkmrTipo (handle, descricao) VALUES (1, 'Rejeição');
INSERT INTO TkmrTipo (handle, descricao) VALUES (2, 'Advertência');

-- A validation runs the rules of product 1 at stage 1.
INSERT INTO TkmrUsuario (handle, usuario) VALUES (1, 'demo');
INSERT INTO TkmrProduto (handle, descricao) VALUES (1, 'Validação de NF-e');
INSERT INTO TkmrUsuario_TkmrProduto (handle_tkmrusuario, handle_tkmrproduto, idprodutousuario) VALUES (1, 1, 1);

-- Example rules: on the note, on each item and on each reference.
INSERT INTO TkmrRegra (
  identificador, tags, handletipo, handlestatus, handleusuario, handleestagio, iniciovigencia, fimvigencia,
  mensagemregra, regradevalidacao, expressao, pascalscript)
VALUES (
  'Valor elevado', 'valores', 2, 1, 1, 1, '2000-01-01', '3000-01-01',
  'Alerta[9101]: Valor total acima de R$ 1.000.000,00',
  'Confira os valores antes de transmitir.',
  '{"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"1000000",
     "operadorlogico":"undefined"}]}',
  'if (fu_NFe_total > ''1000000'') then begin _Rejeicoes.Add(''#;kmr%MensagemRegra;#'');
     _Rejeicoes.Add(''#;kmr%RegraDeValidacao;#''); _Rejeicoes.Add(''#;kmr%Handle;#''); end;');

INSERT INTO TkmrRegra (
  identificador, tags, handletipo, handlestatus, handleusuario, handleestagio, iniciovigencia, fimvigencia,
  mensagemregra, regradevalidacao, expressao, pascalscript)
VALUES (
  'Desconto maior que o item', 'valores;desconto', 1, 1, 1, 1, '2000-01-01', '3000-01-01',
  'Rejeição[483]: Valor do desconto maior que valor do produto',
  'O desconto (vDesc) de um item não pode passar do seu valor (vProd).',
  '{"expressao":[{"funcao":"fu_det_desconto","operadorrelacional":">","valor":"fu_det_valor",
     "operadorlogico":"undefined"}]}',
  'if (fu_det_desconto > fu_det_valor) then begin _Rejeicoes.Add(''#;kmr%MensagemRegra;#'');
     _Rejeicoes.Add(''#;kmr%RegraDeValidacao;#''); _Rejeicoes.Add(''#;kmr%Handle;#''); end;');

INSERT INTO TkmrRegra (
  identificador, tags, handletipo, handlestatus, handleusuario, handleestagio, iniciovigencia, fimvigencia,
  mensagemregra, regradevalidacao, expressao, pascalscript)
VALUES (
  'Chave referenciada repetida', 'referencias', 2, 1, 1, 1, '2000-01-01', '3000-01-01',
  'Alerta[9102]: A NF-e referencia a si mesma',
  'A chave em refNFe deve ser a de outra NF-e.',
  '{"expressao":[{"funcao":"fu_NFRef_chave","operadorrelacional":"=","valor":"fu_NFe_chave",
     "operadorlogico":"undefined"}]}',
  'if (fu_NFRef_chave = fu_NFe_chave) then begin _Rejeicoes.Add(''#;kmr%MensagemRegra;#'');
     _Rejeicoes.Add(''#;kmr%RegraDeValidacao;#''); _Rejeicoes.Add(''#;kmr%Handle;#''); end;');

INSERT INTO TkmrRegra_TkmrProduto (handle_tkmrproduto, handle_tkmrregra) SELECT 1, handle FROM TkmrRegra;
