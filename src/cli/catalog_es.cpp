// The Spanish translation catalogue (see cli/lang.hpp for the format). Entries are
// separated by real tab characters; keep them when editing.

#include "cli/lang.hpp"

namespace ovik::cli {

extern const std::string_view kSpanishCatalog;
const std::string_view kSpanishCatalog = R"ovikcat(# Spanish translation catalogue of the Ovik command-line program.
# Origin: written for Ovik; the program's Spanish texts.
# Format: one entry per line, context TAB English source TAB translation; fields are literal.
# Command ids, typed keywords, technology and product names and user data stay untranslated.

# General interface texts
	  OK  	Aceptar
	*VARIES*	*VARIOS*
@plural	{n} object	{n} objeto|{n} objetos

# Command-line help
	Settings	Ajustes
	ovik-cli: headless Ovik	ovik-cli: Ovik sin interfaz gráfica
	Print a drawing's summary as JSON	Imprimir un resumen del dibujo como JSON
	Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Convertir un dibujo; la extensión de OUT elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Open drawings (or start a new one), run scripts and commands in order, save or export the result	Abrir dibujos (o empezar uno nuevo), ejecutar scripts y comandos en orden, guardar o exportar el resultado
	Print the command catalog as JSON	Imprimir el catálogo de comandos como JSON
	Run the MCP server on stdio: a headless drawing session, or a bridge to the running app	Ejecutar el servidor MCP en stdio: una sesión de dibujo sin interfaz gráfica, o un puente a la aplicación en ejecución
	Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build of a drawing, zoomed in step by step	Medir el motor con un dibujo sintético de N entidades (200000 por defecto), o la construcción de la lista de visualización de un dibujo, ampliado paso a paso
	Write a built-in sample drawing	Escribir un dibujo de ejemplo integrado
	Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json	Abrir cada DXF/DWG, guardarlo como DXF y DWG, volver a abrirlo y comparar; escribe report.md y report.json
	The drawing to read (dxf, dwg, svg, svgz), or a PDF whose first page opens as editable vector content	El dibujo que se leerá (dxf, dwg, svg, svgz), o un PDF cuya primera página se abre como contenido vectorial editable
	One line of JSON instead of pretty-printed	Una sola línea de JSON en lugar de JSON con formato
	The file to write; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	El archivo que se escribirá; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Allow an output that is an input file, replacing the original	Permitir una salida que sea un archivo de entrada, reemplazando el original
	Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image without distortion. A negative x0 needs the `=` form: --window=-10,0,10,5	Mostrar este rectángulo (unidades de dibujo, x0<x1, y0<y1), centrado y escalado para ajustarse a la imagen sin distorsión. Un x0 negativo necesita la forma con `=`: --window=-10,0,10,5
	What part of model space the image shows (case-insensitive)	Qué parte del espacio modelo muestra la imagen (sin distinguir mayúsculas)
	Drawings to open (dxf, dwg, svg, svgz), or PDFs (their first page)	Dibujos que se abrirán (dxf, dwg, svg, svgz), o PDF (su primera página)
	Open the built-in sample drawing	Abrir el dibujo de ejemplo integrado
	Start a new metric drawing	Empezar un dibujo métrico nuevo
	Command-line script text to run (`\n` separates lines)	Texto de script de línea de comandos que se ejecutará (`\n` separa las líneas)
	A script file (.scr) to run	Un archivo de script (.scr) que se ejecutará
	An engine command and its JSON parameters (default {}); see "--cmd chaining" in --help	Un comando del motor y sus parámetros JSON ({} por defecto); vea "--cmd chaining" en --help
	Save the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Guardar el dibujo en este archivo; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Export the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Exportar el dibujo a este archivo; su extensión elige el formato (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Only the commands whose id or label contains this text (case-insensitive)	Solo los comandos cuyo id o etiqueta contiene este texto (sin distinguir mayúsculas)
	Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)	Puente al canal de control de la aplicación (su puerto --control, p. ej. 127.0.0.1:7979)
	Reach the app at the first call instead of at startup, so the server can start before the app is open	Contactar con la aplicación en la primera llamada en lugar de al inicio, para que el servidor pueda arrancar antes de abrir la aplicación
	Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first (macOS)	Como --lazy, y una llamada que no encuentra nada en HOST:PORT abre antes la aplicación con ese puerto de control (macOS)
	The only folder the agent's commands may read from; reads are also allowed under the write root (headless only)	La única carpeta de la que pueden leer los comandos del agente; también se permite leer bajo la raíz de escritura (solo sin interfaz gráfica)
	The only folder the agent's commands may write to, never the folder itself (headless only)	La única carpeta en la que pueden escribir los comandos del agente, nunca la carpeta misma (solo sin interfaz gráfica)
	An entity count (clamped to 1-20000000), or a drawing to time	Un número de entidades (limitado a 1-20000000), o un dibujo que se medirá
	Which sample	Qué ejemplo
	A drawing, or a folder of them	Un dibujo, o una carpeta de dibujos
	Where the report goes (default: `report` beside the files)	Dónde va el informe (por defecto: `report` junto a los archivos)
	Keep the saved files, in `saved` under the report folder	Conservar los archivos guardados, en `saved` dentro de la carpeta del informe
	Save only in each file's own format	Guardar solo en el formato propio de cada archivo
	Don't count what each file holds (faster; no "read lost" column)	No contar lo que contiene cada archivo (más rápido; sin columna "read lost")
	Save in these versions too: comma-separated years (2000,2004,2007,2010,2013,2018) or `$ACADVER` codes (AC1015…AC1032); every DXF and DWG route is repeated for each	Guardar también en estas versiones: años separados por comas (2000,2004,2007,2010,2013,2018) o códigos `$ACADVER` (AC1015…AC1032); cada ruta DXF y DWG se repite para cada una
	Save in every version Ovik writes: 2000, 2004, 2007, 2010, 2013 and 2018	Guardar en todas las versiones que escribe Ovik: 2000, 2004, 2007, 2010, 2013 y 2018
	How far numbers may move and still count as equal	Cuánto pueden variar los números y seguir contando como iguales
	The settings folder; plotter configurations are in its `plotters` folder (default: the platform's settings folder). An empty value means no settings folder	La carpeta de ajustes; las configuraciones de trazadores están en su carpeta `plotters` (por defecto: la carpeta de ajustes de la plataforma). Un valor vacío significa que no hay carpeta de ajustes
	The font that replaces a missing one (FONTALT)	La fuente que reemplaza a una que falta (FONTALT)
	The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)	Las fuentes que se prueban, en orden, para los caracteres que le faltan a una fuente, separadas por comas (FONTFALLBACK)

# Script lines (run --help)
	Script lines:	Líneas de script:
	  A script runs line by line as if typed: blanks separate the entries of a line, two blanks in	  Un script se ejecuta línea a línea como si se escribiera: los espacios separan las entradas de una línea, dos espacios
	  a row give an empty entry, which is Enter, and an empty line is Enter too. A line first loses	  seguidos dan una entrada vacía, que es Intro, y una línea vacía también es Intro. Cada línea pierde primero
	  its trailing blanks, so a blank at the end of a line does not end a command: a command still	  sus espacios finales, así que un espacio al final de una línea no termina un comando: un comando que aún
	  asking for input takes the next line as its input. End such a command with an empty line:	  pide datos toma la línea siguiente como su entrada. Termine ese comando con una línea vacía:
	    --script 'line 0,0 10,0\n\ncircle 5,5 2'   draws a line, then a circle	    --script 'line 0,0 10,0\n\ncircle 5,5 2'   dibuja una línea y después un círculo
	    --script 'line 0,0 10,0 \ncircle 5,5 2'    LINE takes `circle` as its next point and refuses it	    --script 'line 0,0 10,0 \ncircle 5,5 2'    LINE toma `circle` como su siguiente punto y lo rechaza

# File access of the automation server (mcp --help and its start)
	File access:	Acceso a archivos:
	  Without --automation-read-root and --automation-write-root, file access is not confined: the	  Sin --automation-read-root ni --automation-write-root, el acceso a archivos no está limitado: los
	  client's commands may read and write any file this user may. The headless server says so on	  comandos del cliente pueden leer y escribir cualquier archivo que pueda este usuario. El servidor sin interfaz
	  standard error when it starts.	  lo indica en la salida de error estándar al iniciarse.
	ovik-cli mcp: file access is not confined: without --automation-read-root or --automation-write-root the client's commands may read and write any file this user may	ovik-cli mcp: el acceso a archivos no está limitado: sin --automation-read-root ni --automation-write-root los comandos del cliente pueden leer y escribir cualquier archivo que pueda este usuario

# Command-line diagnostics
	the file name is not valid Unicode	el nombre de archivo no es Unicode válido
# Automation server (MCP)
	Type one line at the Ovik command line, exactly as a user types it at the Command: prompt. Starts commands by name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) and answers the active prompt: points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, keywords (e.g. `c` for Close), empty text = Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. Returns the new prompt and command-line output, and `error` when the line was refused.	Escribe una línea en la línea de comandos de Ovik, tal como la escribe un usuario en el indicador Command:. Inicia comandos por nombre o alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) y responde al indicador activo: puntos `x,y`, relativos `@dx,dy`, polares `@dist<angle`, distancias, palabras clave (p. ej. `c` para Cerrar), texto vacío = Intro. Los espacios actúan como Intro, así que `circle 0,0 5` funciona en una sola llamada. Devuelve el nuevo indicador y la salida de la línea de comandos, y `error` cuando la línea fue rechazada.
	Run a multi-line script laid out like a script (SCR) file: one or more inputs per line, and a blank line stands for Enter.	Ejecuta un script de varias líneas con la forma de un archivo de script (SCR): una o más entradas por línea, y una línea en blanco equivale a Intro.
	Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:"Walls", color:"red", current:true}, move {handles:["10A"], delta:[5,0]}, zoom {mode:"extents"}.	Ejecuta cualquier comando con parámetros JSON (sin indicadores ni diálogos). Usa list_commands para ver los ids y la documentación de los parámetros. Ejemplos: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:"Walls", color:"red", current:true}, move {handles:["10A"], delta:[5,0]}, zoom {mode:"extents"}.
	List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a substring of the command id, label or an alias.	Lista los comandos con ids, etiquetas, rutas de menú, alias y documentación de parámetros. Filtro opcional: una subcadena del id, la etiqueta o un alias del comando.
	Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, selection, undo history and (optionally) entities with handles and geometry.	Resumen del dibujo activo: recuentos de entidades, extensión, capas, estilos, bloques, presentaciones, selección, historial de deshacer y (opcionalmente) entidades con identificadores y geometría.
	Entities filtered by type (Line, Circle, Polyline…), layer, current selection (selected:true; active space only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; crossing:false = entirely inside). Returns count (all matches), returned (this page) and entities; page with offset and limit (default 500).	Entidades filtradas por tipo (Line, Circle, Polyline…), capa, selección actual (selected:true; solo el espacio activo) y/o una ventana [[x0,y0],[x1,y1]] (objetos cuya geometría está dentro o la cruza; crossing:false = totalmente dentro). Devuelve count (todas las coincidencias), returned (esta página) y entities; pagina con offset y limit (500 por defecto).
	Render the active drawing to a PNG and return it as an image content block (content[0].type is "image", not text): fitted to the extents by default, or just the area `window` [[x0,y0],[x1,y1]] (drawing units), e.g. one sheet or one room of a large drawing. With a window and no size the image is 1600 px wide with the window's shape. `background`: "dark" (the canvas; the default without a plot style), "white" (the default with one, as a plot prints on paper), "paper" or "#rrggbb"; colour 7 is drawn white on a dark background and black on a light one, as on a plot. `plot_style`: a plot style table, e.g. "monochrome.ctb" (every colour black, as most plots) or "grayscale.ctb", which make light colours readable on white; "none" (or "") draws every object with its own properties, also in a layout that shows its own plot styles (without `plot_style` such a layout draws with its table, as on screen). An unknown background or plot style is refused.	Renderiza el dibujo activo en un PNG y lo devuelve como bloque de contenido de imagen (content[0].type es "image", no texto): ajustado a la extensión por defecto, o solo el área `window` [[x0,y0],[x1,y1]] (unidades de dibujo), p. ej. una hoja o una sala de un dibujo grande. Con una ventana y sin tamaño la imagen tiene 1600 px de ancho con la forma de la ventana. `background`: "dark" (el lienzo; el valor por defecto sin estilo de trazado), "white" (el valor por defecto con uno, como un trazado en papel), "paper" o "#rrggbb"; el color 7 se dibuja blanco sobre fondo oscuro y negro sobre uno claro, como en un trazado. `plot_style`: una tabla de estilos de trazado, p. ej. "monochrome.ctb" (todos los colores en negro, como la mayoría de los trazados) o "grayscale.ctb", que hacen legibles los colores claros sobre blanco; "none" (o "") dibuja cada objeto con sus propias propiedades, también en una presentación que muestra sus propios estilos de trazado (sin `plot_style` esa presentación dibuja con su tabla, como en pantalla). Un fondo o estilo de trazado desconocido se rechaza.
	Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with its text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any case; `query` is the same filter), `layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset and limit (default 200). Use it to find room names, sheet titles and notes without reading all the geometry.	Lee los textos del dibujo: TEXT, MTEXT (sin formato), atributos de bloque y directrices múltiples, cada uno con su texto, punto de inserción `at`, altura, rotación, estilo, capa e identificador. Filtra por `contains` (sin distinguir mayúsculas; `query` es el mismo filtro), `layer` y/o `window` [[x0,y0],[x1,y1]] alrededor de los puntos de inserción; pagina con offset y limit (200 por defecto). Úsalo para encontrar nombres de salas, títulos de hojas y notas sin leer toda la geometría.
	Create a new drawing (imperial by default, or metric).	Crea un dibujo nuevo (imperial por defecto, o métrico).
	Open a DXF or DWG file.	Abre un archivo DXF o DWG.
	Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the drawing keeps its name and unsaved changes.	Guarda el dibujo (DXF o DWG según la extensión). Una ruta .svg, .png o .pdf exporta en su lugar: el dibujo conserva su nombre y los cambios sin guardar.
	Press Escape: cancel the running command (or clear the selection).	Pulsa Escape: cancela el comando en curso (o borra la selección).
	Screenshot the Ovik window (PNG).	Captura la ventana de Ovik (PNG).
	UI state: panels, canvas rect, view, cursor and snap, performance.	Estado de la interfaz: paneles, rectángulo del lienzo, vista, cursor y forzado, rendimiento.
	Click in the drawing area at world coordinates (or screen with space:"screen"). Right button = Enter.	Hace clic en el área de dibujo en coordenadas universales (o de pantalla con space:"screen"). Botón derecho = Intro.
	"dark" (default without plot_style), "white" (default with one), "paper" or "#rrggbb"	"dark" (por defecto sin plot_style), "white" (por defecto con uno), "paper" o "#rrggbb"
	a plot style table: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, or one the drawing holds; "none" or "" for the objects' own properties	una tabla de estilos de trazado: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, o una que contenga el dibujo; "none" o "" para las propiedades propias de los objetos
	Ovik is a 2D/3D CAD drafting app that works on DXF and DWG drawings. Coordinates are drawing units, y up. The fastest path is the command_line tool, typed exactly like the ordinary command line: `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute with JSON (list_commands shows ids and params). Verify with inspect_drawing / query_entities and look with render.	Ovik es una aplicación de dibujo CAD 2D/3D que trabaja con dibujos DXF y DWG. Las coordenadas están en unidades de dibujo, con y hacia arriba. El camino más rápido es la herramienta command_line, escrita igual que la línea de comandos habitual: `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` y luego designar, `zoom e`. O ejecuta con JSON (list_commands muestra los ids y los parámetros). Comprueba con inspect_drawing / query_entities y mira con render.
	Active drawing	Dibujo activo
	Command catalog	Catálogo de comandos
)ovikcat";

}  // namespace ovik::cli
